// cmake --install into a fresh prefix: the programs land in <prefix>/bin,
// their timing twins and verdicts in <prefix>/libexec/sortbench, the
// documentation in <prefix>/share/doc/sortbench, and the installed programs
// work from any other folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(InstallTest, InstallsProgramsAndDocumentationThatWorkFromAnyFolder) {
  const sbtest::TempDir prefix;
  const sbtest::RunResult install = sbtest::runIn(
      prefix.path(), SORTBENCH_CMAKE,
      {"--install", SORTBENCH_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

  const fs::path bin = prefix.path() / "bin";
  const fs::path doc = prefix.path() / "share" / "doc" / "sortbench";
  const fs::path libexec = prefix.path() / "libexec" / "sortbench";
  for (const fs::path& file :
       {bin / "sortbench", bin / "sortbench-growth", bin / "sortbench-compare",
        bin / "sortbench-heap_sort", libexec / "timing" / "sortbench-heap_sort",
        libexec / "verdict" / "sortbench-heap_sort", doc / "README.md",
        doc / "docs" / "growth-heap-sort.png"}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }

  const sbtest::TempDir elsewhere;
  const sbtest::RunResult version =
      sbtest::runIn(elsewhere.path(), bin / "sortbench", {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, sbtest::runIn(elsewhere.path(),
                                       SORTBENCH_BUILT_PROGRAM, {"--version"})
                             .out);
  const sbtest::RunResult sweep =
      sbtest::runIn(elsewhere.path(), bin / "sortbench");
  EXPECT_EQ(sweep.exitStatus, 0) << sweep.err;
  EXPECT_TRUE(sweep.out.ends_with("\nDONE\n"));
  EXPECT_EQ(sbtest::splitLines(sbtest::readFile(elsewhere.path() / "data.csv"))
                .size(),
            141u);
  const sbtest::RunResult growth =
      sbtest::runIn(elsewhere.path(), bin / "sortbench-growth",
                    {"data.csv", "-o", "chart.png"});
  EXPECT_EQ(growth.exitStatus, 0) << growth.err;
  EXPECT_TRUE(fs::is_regular_file(elsewhere.path() / "chart.png"));
  // The installed compare tool finds the installed twins and verdicts; the
  // verdict's sizes fit in its time limit by the sort's counts alone (its
  // work clock), whatever the machine's speed.
  sbtest::RunOptions options;
  options.program = bin / "sortbench-compare";
  options.args = {(bin / "sortbench-heap_sort").string(), "-r", "1",
                  "--no-cache"};
  options.workDir = elsewhere.path();
  options.environment = {"SORTBENCH_VERDICT_WORK_CLOCK=1e-12"};
  const sbtest::RunResult compared = sbtest::runProgram(options);
  EXPECT_EQ(compared.exitStatus, 0) << compared.err;
  EXPECT_NE(compared.out.find("- verdict: passed at all 20 sizes"),
            std::string::npos)
      << compared.out;
}

}  // namespace
