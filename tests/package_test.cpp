// The installed package: a project of its own (tests/package, copied out of
// the source tree) finds sortbench in a fresh prefix with find_package,
// builds its sort body into a program, a timing twin and a verdict from the
// installed sources alone, and the installed sortbench-compare takes the
// program with its twin and verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_program.h"
#include "verdict_lines.h"
#include "version_text.h"

namespace {

namespace fs = std::filesystem;

TEST(PackageTest, BuildsASortOfAProjectOfItsOwnAgainstTheInstalledPackage) {
  const sbtest::TempDir prefix;
  const sbtest::RunResult install = sbtest::runIn(
      prefix.path(), SORTBENCH_CMAKE,
      {"--install", SORTBENCH_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

  // The project's own folder, away from the source tree, configured as the
  // README says.
  const sbtest::TempDir work;
  const fs::path project = work.path() / "my_sorts";
  fs::copy(SORTBENCH_PACKAGE_PROJECT, project, fs::copy_options::recursive);
  const fs::path build = project / "build";
  const sbtest::RunResult configure = sbtest::runIn(
      project, SORTBENCH_CMAKE,
      {"-S", ".", "-B", "build", "-G", SORTBENCH_GENERATOR,
       "-DCMAKE_PREFIX_PATH=" + prefix.path().string(),
       std::string("-DCMAKE_CXX_COMPILER=") + SORTBENCH_CXX_COMPILER,
       "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"});
  ASSERT_EQ(configure.exitStatus, 0) << configure.out << configure.err;
  const sbtest::RunResult built =
      sbtest::runIn(project, SORTBENCH_CMAKE,
                    {"--build", "build", "-j", SORTBENCH_BUILD_JOBS});
  ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;

  // A project that names no build type builds optimised.
  EXPECT_NE(sbtest::readFile(build / "CMakeCache.txt")
                .find("CMAKE_BUILD_TYPE:STRING=Release\n"),
            std::string::npos);

  // Everything it compiled came from the prefix and the project.
  const std::string commands =
      sbtest::readFile(build / "compile_commands.json");
  EXPECT_NE(commands.find((prefix.path() / "share" / "sortbench").string()),
            std::string::npos)
      << commands;
  EXPECT_EQ(commands.find(SORTBENCH_SOURCE_DIR), std::string::npos) << commands;

  const sbtest::RunResult version =
      sbtest::runIn(work.path(), build / "my_sort", {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, protocol::versionText("my_sort", SORTBENCH_VERSION,
                                               "my_sort.cpp", false));
  const sbtest::RunResult sweep = sbtest::runIn(work.path(), build / "my_sort");
  EXPECT_EQ(sweep.exitStatus, 0) << sweep.err;
  EXPECT_TRUE(sweep.out.ends_with("\nDONE\n"));
  EXPECT_EQ(sweep.out.find("ERROR"), std::string::npos) << sweep.out;

  // The verdict's sizes fit in its time limit by the sort's counts alone
  // (its work clock), whatever the machine's speed; compare's verdict too.
  sbtest::RunOptions counted;
  counted.workDir = work.path();
  counted.environment = {"SORTBENCH_VERDICT_WORK_CLOCK=1e-12"};
  counted.program = build / "verdict" / "my_sort";
  const sbtest::RunResult verdict = sbtest::runProgram(counted);
  EXPECT_EQ(verdict.exitStatus, 0) << verdict.out << verdict.err;
  std::vector<std::string> lines = sbtest::splitLines(verdict.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), protocol::headerLine("my_sort.cpp"));
  // Its datasheet after the last line, made by the installed runner.
  EXPECT_EQ(protocol::readDatasheet(verdict.out).size(),
            protocol::kDatasheetFields.size())
      << verdict.out;
  lines.erase(std::find(lines.begin(), lines.end(),
                        std::string(protocol::kDatasheetStart)),
              lines.end());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("verdict: passed at all 20 sizes"))
      << verdict.out;

  // The installed compare tool finds the twin beside the program, and its
  // verdict.
  counted.program = prefix.path() / "bin" / "sortbench-compare";
  counted.args = {(build / "my_sort").string(), "-r", "1", "--no-cache"};
  const sbtest::RunResult compared = sbtest::runProgram(counted);
  EXPECT_EQ(compared.exitStatus, 0) << compared.err;
  EXPECT_NE(compared.out.find("| N | my_sort |"), std::string::npos)
      << compared.out;
  EXPECT_NE(compared.out.find("- verdict: passed at all 20 sizes"),
            std::string::npos)
      << compared.out;
}

}  // namespace
