// A roster's builds: the body-free code built once for this test binary
// (without sanitizers, for speed), then submissions built against it in
// their sandboxes: a good body builds and its verdict passes, a broken
// one shows its first error with a path relative to the submission, what
// lies outside the sandbox cannot be included, a memory limit stops the
// compiler, and user nobody builds as root does.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build.h"
#include "gtest/gtest.h"
#include "process.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The user a roster run as root builds and judges as.
constexpr uid_t kNobody = 65534;

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A body that sorts, through a header of its own folder.
constexpr const char* kGoodBody = R"(#include "swap_down.h"
void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) swapDown(a, i);
}
)";
constexpr const char* kGoodHeader = R"(#pragma once
#include "sort_kernel.h"
inline void swapDown(int32_t* a, int32_t i) {
  for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) arrSwap(a, j - 1, j);
}
)";

class RosterBuildTest : public ::testing::Test {
 protected:
  // The base, built once in the test binary's build folder: a later test
  // process finds it built.
  static void SetUpTestSuite() {
    roster::buildBase({.folder = SORTBENCH_ROSTER_TEST_BASE,
                       .sanitize = false,
                       .jobs = 3,
                       .say = {}});
  }

  roster::BuildRequest request(
      const std::string& name, const std::string& body,
      const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path submission = dir_.path() / "submissions" / name;
    for (const auto& [file, text] : files) writeFile(submission / file, text);
    roster::BuildRequest built;
    built.base = SORTBENCH_ROSTER_TEST_BASE;
    built.submission = submission;
    built.body = body;
    built.name = name;
    built.folder = dir_.path() / "tasks" / name / "build";
    built.limits.memory = int64_t{2} << 30;
    built.limits.processes = 256;
    built.timeLimit = 600;
    return built;
  }

  sbtest::TempDir dir_;
};

TEST_F(RosterBuildTest, AGoodBodyBuildsAndItsVerdictPasses) {
  const roster::BuildRequest built =
      request("insertion", "insertion.cpp",
              {{"insertion.cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
  const roster::BuildResult result = roster::buildSubmission(built);
  ASSERT_EQ(result.end, roster::BuildResult::End::kBuilt) << result.log;
  EXPECT_EQ(result.program, built.folder / "sortbench-insertion");
  EXPECT_EQ(result.verdict, built.folder / "verdict" / "sortbench-insertion");
  // Laid out as sortbench-compare and --trace find the twin and verdict.
  for (const char* part : {"timing", "twin-runner", "runner"}) {
    EXPECT_TRUE(fs::exists(built.folder / part / "sortbench-insertion"))
        << part;
  }
  const sbtest::RunResult verdict =
      sbtest::runIn(dir_.path(), result.verdict, {"--max-n", "64"});
  EXPECT_EQ(verdict.exitStatus, 0) << verdict.out << verdict.err;
  const sbtest::RunResult version =
      sbtest::runIn(dir_.path(), result.program, {"--version"});
  EXPECT_NE(version.out.find("insertion.cpp"), std::string::npos)
      << version.out;
}

// Submissions that do not compile, each showing its first error with the
// submission's folder taken out of the path, and nothing of a file
// outside its sandbox.
TEST_F(RosterBuildTest, ABodyThatDoesNotCompileShowsItsFirstError) {
  // A file beside the submissions, which a body names by its paths.
  const fs::path secret = dir_.path() / "submissions" / "other" / "secret.h";
  writeFile(secret, "int kSecretOfAnother = 4711; // secret-of-another\n");
  struct Case {
    std::string name;
    std::string body;
    std::string firstError;  // in the first error line
    std::string hidden;      // nowhere in the log
  };
  const std::vector<Case> cases = {
      {"typo", "void sortBody(int32_t* a, int32_t N) { int x = ; }\n",
       "typo.cpp:1:48: error: expected primary-expression", ""},
      {"passwd", "#include \"/etc/passwd\"\n",
       "passwd.cpp:1:10: fatal error: /etc/passwd", "root:x:0:0"},
      {"sibling",
       "#include \"../other/secret.h\"\nvoid sortBody(int32_t*, int32_t) {}\n",
       "sibling.cpp:1:10: fatal error: ../other/secret.h", "secret-of-another"},
      {"absolute",
       "#include \"" + secret.string() +
           "\"\nvoid sortBody(int32_t*, int32_t) {}\n",
       "absolute.cpp:1:10: fatal error: ", "secret-of-another"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const roster::BuildResult result = roster::buildSubmission(
        request(c.name, c.name + ".cpp", {{c.name + ".cpp", c.body}}));
    EXPECT_EQ(result.end, roster::BuildResult::End::kDoesNotCompile)
        << result.log;
    ASSERT_FALSE(result.errors.empty()) << result.log;
    EXPECT_TRUE(result.errors.front().starts_with(c.firstError))
        << joined(result.errors);
    EXPECT_LE(result.errors.size(), roster::kErrorLines);
    const std::string submission =
        (dir_.path() / "submissions" / c.name).string();
    EXPECT_EQ(joined(result.errors).find(submission), std::string::npos)
        << joined(result.errors);
    if (!c.hidden.empty()) {
      EXPECT_EQ(result.log.find(c.hidden), std::string::npos) << result.log;
    }
  }
}

TEST_F(RosterBuildTest, AMemoryLimitTooSmallForTheCompilerStopsIt) {
  roster::BuildRequest built =
      request("small", "small.cpp",
              {{"small.cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
  built.limits.memory = int64_t{100} << 20;
  const roster::BuildResult result = roster::buildSubmission(built);
  EXPECT_EQ(result.end, roster::BuildResult::End::kStopped) << result.log;
  EXPECT_EQ(result.stopped, "memory limit (100 MiB)") << result.log;
}

// A body whose compile runs for minutes: each constant is evaluated to
// the compiler's own limit on operations, one after another.
std::string slowToCompile() {
  std::string body =
      "constexpr long spin(long k) {\n"
      "  long s = 0;\n"
      "  for (long i = 0; i < (long{1} << 40); ++i) s += (i ^ k) % 7;\n"
      "  return s;\n"
      "}\n";
  for (int i = 0; i < 100; ++i) {
    body += "constexpr long kSpun" + std::to_string(i) + " = spin(" +
            std::to_string(i) + ");\n";
  }
  return body + "void sortBody(int32_t*, int32_t) {}\n";
}

// The processes whose working folder lies in folder.
std::vector<std::string> processesIn(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc", error)) {
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
    if (!error && cwd.string().starts_with(folder.string())) {
      // Its number and name, as its status says them.
      found.push_back(readFile(entry.path() / "stat").substr(0, 40));
    }
  }
  return found;
}

// A compile that would run for minutes, stopped by the build's wall-time
// limit, then by the compiler's processor-time limit; nothing of either
// build is left running.
TEST_F(RosterBuildTest, ALimitOnTimeStopsACompileThatRunsOn) {
  struct Case {
    std::string name;
    double timeLimit;
    int64_t cpuSeconds;
    std::string stopped;
  };
  const std::vector<Case> cases = {
      {"wall", 2, 0, "time limit (2 s)"},
      {"processor", 600, 2, "processor time limit (2 s)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roster::BuildRequest built =
        request(c.name, "slow.cpp", {{"slow.cpp", slowToCompile()}});
    built.timeLimit = c.timeLimit;
    built.limits.cpuSeconds = c.cpuSeconds;
    const roster::BuildResult result = roster::buildSubmission(built);
    EXPECT_EQ(result.end, roster::BuildResult::End::kStopped) << result.log;
    EXPECT_EQ(result.stopped, c.stopped) << result.log;
    EXPECT_EQ(processesIn(built.folder), std::vector<std::string>{});
  }
}

// As a roster run as root builds: as user nobody, its build folder its own,
// every folder above it traversable, under a process limit that holds.
TEST_F(RosterBuildTest, UserNobodyBuildsAGoodBody) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become user nobody";
  roster::BuildRequest built =
      request("nobody", "nobody.cpp",
              {{"nobody.cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
  built.limits.processes = 64;
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec |
                                   fs::perms::others_exec);
  fs::create_directories(built.folder);
  for (fs::path folder = built.folder; folder != dir_.path();
       folder = folder.parent_path()) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec |
                                fs::perms::others_exec);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  }
  const fs::path log = dir_.path() / "nobody.log";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 2;
    if (setgroups(0, nullptr) == 0 &&
        setresgid(kNobody, kNobody, kNobody) == 0 &&
        setresuid(kNobody, kNobody, kNobody) == 0) {
      try {
        const roster::BuildResult result = roster::buildSubmission(built);
        status = result.end == roster::BuildResult::End::kBuilt ? 0 : 1;
        std::ofstream(built.folder / "result.log") << result.log;
      } catch (const std::exception& error) {
        std::ofstream(built.folder / "result.log") << error.what();
        status = 3;
      }
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(built.folder / "result.log");
  EXPECT_TRUE(fs::exists(built.folder / "verdict" / "sortbench-nobody"));
}

// The default base is the check preset's: configured as buildBase()
// configures it, one of its libraries really is compiled under both
// sanitizers, and every submission is given their options. (Building the
// whole sanitized base costs minutes; its smallest kernel costs seconds.)
TEST(RosterBaseTest, TheDefaultBaseCompilesUnderTheSanitizers) {
  const sbtest::TempDir dir;
  roster::BaseRequest base;
  base.folder = dir.path() / "base";
  ASSERT_TRUE(base.sanitize);
  const std::string cmake = tools::findProgram("cmake");
  ASSERT_FALSE(cmake.empty());
  const sbtest::RunResult configure =
      sbtest::runIn(dir.path(), cmake, roster::baseConfigureArguments(base));
  ASSERT_EQ(configure.exitStatus, 0) << configure.out << configure.err;
  const sbtest::RunResult built = sbtest::runIn(
      dir.path(), cmake,
      {"--build", base.folder.string(), "--target", "sortbench_kernel_runner"});
  ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;
  const std::string kernel =
      readFile(base.folder / "libsortbench_kernel_runner.a");
  EXPECT_NE(kernel.find("__asan_report"), std::string::npos);
  EXPECT_NE(kernel.find("__ubsan_handle"), std::string::npos);
  const std::string settings = readFile(base.folder / "base-settings.cmake");
  EXPECT_NE(
      settings.find("-fsanitize=address,undefined;-fno-sanitize-recover=all"),
      std::string::npos)
      << settings;
}

// What a build's log says, read into a row's words.
TEST(RosterBuildLogTest, FirstErrorsAreTheCompilersWithRelativePaths) {
  const std::string log =
      "-- Configuring done\n"
      "[1/7] Building CXX object CMakeFiles/x.dir/sort_body.cpp.o\n"
      "FAILED: CMakeFiles/x.dir/sort_body.cpp.o\n"
      "/usr/bin/g++ -DX -o CMakeFiles/x.dir/sort_body.cpp.o -c "
      "/s/src/sort_body.cpp\n"
      "In file included from /s/src/sort_body.cpp:3:\n"
      "/t/sub/heap.cpp:3:10: error: 'x' was not declared in this scope\n"
      "    3 |   return x;\n"
      "      |          ^\n"
      "/t/sub/heap.cpp:4:1: error: expected ';' before '}' token; see "
      "/t/sub/heap.h\n"
      "ninja: build stopped: subcommand failed.\n";
  EXPECT_EQ(roster::firstErrors(log, "/t/sub"),
            (std::vector<std::string>{
                "heap.cpp:3:10: error: 'x' was not declared in this scope",
                "    3 |   return x;", "      |          ^",
                "heap.cpp:4:1: error: expected ';' before '}' token; see "
                "heap.h"}));
  std::string many;
  for (int i = 0; i < 20; ++i)
    many += "/t/sub/a.cpp:1:1: error: no " + std::to_string(i) + "\n";
  const std::vector<std::string> first = roster::firstErrors(many, "/t/sub/");
  ASSERT_EQ(first.size(), roster::kErrorLines);
  EXPECT_EQ(first.back(), "a.cpp:1:1: error: no 7");
  EXPECT_EQ(
      roster::firstErrors(
          "/usr/bin/ld: f.o: in function `main':\n"
          "main.cpp:(.text+0x1): undefined reference to `sortBody(SortArray&, "
          "unsigned long)'\ncollect2: error: ld returned 1 exit status\n",
          "/t/sub"),
      (std::vector<std::string>{"main.cpp:(.text+0x1): undefined reference to "
                                "`sortBody(SortArray&, unsigned "
                                "long)'",
                                "collect2: error: ld returned 1 exit status"}));
}

TEST(RosterBuildLogTest, AStoppedBuildSaysTheLimitThatStoppedIt) {
  const tools::SandboxLimits limits{.memory = int64_t{2} << 30,
                                    .cpuSeconds = 120,
                                    .fileSize = int64_t{256} << 20,
                                    .processes = 64};
  struct Case {
    std::string log;
    std::string words;
  };
  const std::vector<Case> cases = {
      {"cc1plus: out of memory allocating 524168 bytes after a total of "
       "3600384 bytes\n",
       "memory limit (2 GiB)"},
      {"virtual memory exhausted: Cannot allocate memory\n",
       "memory limit (2 GiB)"},
      {"g++: fatal error: Killed signal terminated program cc1plus\n",
       "processor time limit (120 s)"},
      {"g++: fatal error: CPU time limit exceeded signal terminated program "
       "cc1plus\n",
       "processor time limit (120 s)"},
      {"g++: fatal error: File size limit exceeded signal terminated program "
       "as\n",
       "file size limit (256 MiB)"},
      {"g++: fatal error: cannot execute 'cc1plus': vfork: Resource "
       "temporarily unavailable\n",
       "process limit (64)"},
      {"collect2: fatal error: ld terminated with signal 9 [Killed]\n",
       "processor time limit (120 s)"},
      {"heap.cpp:1:1: error: expected unqualified-id\n", ""},
      // A submission's own words, in its diagnostics, stop nothing.
      {"heap.cpp:2:15: error: static assertion failed: out of memory; Killed "
       "signal\n"
       "    2 | static_assert(false, \"virtual memory exhausted\");\n"
       "heap.cpp: In function 'void sortBody(int32_t*, int32_t)':\n",
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roster::stoppingLimit(c.log, limits), c.words) << c.log;
  }
  // A limit not set stops nothing: the log's words are the machine's.
  EXPECT_EQ(roster::stoppingLimit("virtual memory exhausted\n", {}), "");
  EXPECT_EQ(roster::timeLimitWords(60), "time limit (60 s)");
  EXPECT_EQ(roster::timeLimitWords(2.5), "time limit (2.5 s)");
}

}  // namespace
