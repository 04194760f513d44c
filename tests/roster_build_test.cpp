// A roster's builds: the body-free code built once for this test binary
// (without sanitizers, for speed), then submissions built against it in
// their sandboxes: a good body builds and its verdict passes, a broken
// one shows its first error with a path relative to the submission, what
// lies outside the sandbox cannot be included, a memory or file size
// limit stops the compiler, a limit on time stops a compile that runs
// on, and user nobody builds as root does, under a process limit that
// holds.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
  // Where it cannot be built, every test fails saying why (an exception
  // out of SetUpTestSuite would have them skipped instead).
  static void SetUpTestSuite() {
    try {
      roster::buildBase(
          {.folder = sbtest::reachableByAll(SORTBENCH_ROSTER_TEST_BASE),
           .sanitize = false,
           .jobs = 3,
           .say = {}});
    } catch (const std::exception& error) {
      baseError_ = error.what();
    }
  }

  void SetUp() override { ASSERT_EQ(baseError_, "") << "the base"; }

  static inline std::string baseError_;

  roster::BuildRequest request(
      const std::string& name, const std::string& body,
      const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path submission = dir_.path() / "submissions" / name;
    for (const auto& [file, text] : files) writeFile(submission / file, text);
    roster::BuildRequest built;
    built.base = sbtest::reachableByAll(SORTBENCH_ROSTER_TEST_BASE);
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

// Where bubblewrap is missing or cannot make a sandbox, a build is not
// started at all, and the error says how to allow it or go without.
TEST_F(RosterBuildTest, ABuildThatCannotBeSandboxedIsRefused) {
  const fs::path tools = dir_.path() / "tools";
  writeFile(tools / "refusing" / "bwrap",
            "#!/bin/sh\necho 'bwrap: No permissions to creating new namespace' "
            ">&2\nexit 1\n");
  fs::permissions(tools / "refusing" / "bwrap", fs::perms::owner_all);
  fs::create_directories(tools / "none");
  struct Case {
    fs::path path;       // PATH: a folder of its own, then the system's
    std::string saying;  // in the error
  };
  const std::vector<Case> cases = {
      {tools / "refusing",
       "bubblewrap cannot make the sandbox of a build here (bwrap: No "
       "permissions to creating "
       "new namespace): run as root or allow user namespaces"},
      {tools / "none", "apt-get install bubblewrap"},
  };
  const std::string path =
      std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    const roster::BuildRequest built =
        request("refused", "refused.cpp",
                {{"refused.cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
    const std::string searched =
        c.path.string() + (c.path.filename() == "none" ? "" : ":" + path);
    setenv("PATH", searched.c_str(), 1);
    try {
      roster::buildSubmission(built);
      ADD_FAILURE() << "built";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.saying), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("--no-sandbox"),
                std::string::npos);
    }
    setenv("PATH", path.c_str(), 1);
  }
}

// Sandboxed and not, the same programs, laid out as sortbench-compare and
// --trace find the twin and the verdict beside the program.
TEST_F(RosterBuildTest, AGoodBodyBuildsAndItsVerdictPasses) {
  for (const bool sandbox : {true, false}) {
    SCOPED_TRACE(sandbox ? "sandboxed" : "not sandboxed");
    const std::string name = sandbox ? "insertion" : "open";
    roster::BuildRequest built =
        request(name, name + ".cpp",
                {{name + ".cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
    built.sandbox = sandbox;
    const roster::BuildResult result = roster::buildSubmission(built);
    ASSERT_EQ(result.end, roster::BuildResult::End::kBuilt) << result.log;
    EXPECT_EQ(result.program, built.folder / ("sortbench-" + name));
    EXPECT_EQ(result.verdict, built.folder / "verdict" / ("sortbench-" + name));
    for (const char* part : {"timing", "twin-runner", "runner"}) {
      EXPECT_TRUE(fs::exists(built.folder / part / ("sortbench-" + name)))
          << part;
    }
    const sbtest::RunResult verdict =
        sbtest::runIn(dir_.path(), result.verdict, {"--max-n", "64"});
    EXPECT_EQ(verdict.exitStatus, 0) << verdict.out << verdict.err;
    const sbtest::RunResult version =
        sbtest::runIn(dir_.path(), result.program, {"--version"});
    EXPECT_NE(version.out.find(name + ".cpp"), std::string::npos)
        << version.out;
    // --trace runs the body in the runner beside the verdict.
    const sbtest::RunResult trace =
        sbtest::runIn(dir_.path(), result.program, {"--trace", "8"});
    EXPECT_EQ(trace.exitStatus, 0) << trace.err;
    EXPECT_NE(trace.out.find("\"operations\""), std::string::npos) << trace.out;
  }
}

// The base that the suite built is found built: nothing is configured or
// built again, and nothing is said.
TEST_F(RosterBuildTest, ABuiltBaseIsUsedAsItIs) {
  std::vector<std::string> said;
  roster::buildBase(
      {.folder = sbtest::reachableByAll(SORTBENCH_ROSTER_TEST_BASE),
       .sanitize = false,
       .jobs = 3,
       .say = [&said](std::string_view line) { said.emplace_back(line); }});
  EXPECT_EQ(said, std::vector<std::string>{});
}

// Submissions that do not compile, each showing its first error with the
// submission's folder taken out of the path, and nothing of a file
// outside its sandbox.
TEST_F(RosterBuildTest, ABodyThatDoesNotCompileShowsItsFirstError) {
  // A file beside the submissions, which a body names by its paths.
  const fs::path secret = dir_.path() / "submissions" / "other" / "secret.h";
  writeFile(secret, "int kSecretOfAnother = 4711; // secret-of-another\n");
  // And a file of the task's own, beside its build folder.
  writeFile(dir_.path() / "tasks" / "task" / "task",
            "int kTask = 1; // the-task-itself\n");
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
      {"task",
       "#include \"../../tasks/task/task\"\nvoid sortBody(int32_t*, int32_t) "
       "{}\n",
       "task.cpp:1:10: fatal error: ../../tasks/task/task", "the-task-itself"},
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

// Limits that cmake passes but the compiler does not: its memory, and the
// size of the files it writes (its assembly, its objects).
TEST_F(RosterBuildTest, ALimitTooSmallForTheCompilerStopsIt) {
  struct Case {
    std::string name;
    int64_t memory;
    int64_t fileSize;
    std::string stopped;
  };
  const std::vector<Case> cases = {
      {"memory", int64_t{100} << 20, 0, "memory limit (100 MiB)"},
      {"file", int64_t{2} << 30, int64_t{64} << 10,
       "file size limit (65536 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roster::BuildRequest built =
        request(c.name, c.name + ".cpp",
                {{c.name + ".cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
    built.limits.memory = c.memory;
    built.limits.fileSize = c.fileSize;
    const roster::BuildResult result = roster::buildSubmission(built);
    EXPECT_EQ(result.end, roster::BuildResult::End::kStopped) << result.log;
    EXPECT_EQ(result.stopped, c.stopped) << result.log;
  }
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

// As a roster run as root builds: as user nobody, its build folder its
// own, every folder above it traversable, under a process limit that
// holds there: room for the build, or too little for its configure.
TEST_F(RosterBuildTest, UserNobodyBuildsUnderAProcessLimitThatHolds) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become user nobody";
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec |
                                   fs::perms::others_exec);
  struct Case {
    std::string name;
    int64_t processes;
    roster::BuildResult::End end;
    std::string stopped;
  };
  const std::vector<Case> cases = {
      {"roomy", 64, roster::BuildResult::End::kBuilt, ""},
      // Too little for cmake to start its first check (a little more lets
      // it start the compiler, whose driver waits between retries).
      {"cramped", 3, roster::BuildResult::End::kStopped, "process limit (3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roster::BuildRequest built =
        request(c.name, c.name + ".cpp",
                {{c.name + ".cpp", kGoodBody}, {"swap_down.h", kGoodHeader}});
    built.limits.processes = c.processes;
    fs::create_directories(built.folder);
    for (fs::path folder = built.folder; folder != dir_.path();
         folder = folder.parent_path()) {
      fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    // The child says its result's end as its exit status, and its
    // stopping limit and log in a file of the build folder.
    const fs::path said = built.folder / "said.log";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 100;
      if (setgroups(0, nullptr) == 0 &&
          setresgid(kNobody, kNobody, kNobody) == 0 &&
          setresuid(kNobody, kNobody, kNobody) == 0) {
        try {
          const roster::BuildResult result = roster::buildSubmission(built);
          status = static_cast<int>(result.end);
          std::ofstream(said) << result.stopped << "\n" << result.log;
        } catch (const std::exception& error) {
          std::ofstream(said) << "\n" << error.what();
          status = 101;
        }
      }
      _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string text = readFile(said);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.end)) << text;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.stopped) << text;
    EXPECT_EQ(fs::exists(built.folder / "verdict" / ("sortbench-" + c.name)),
              c.end == roster::BuildResult::End::kBuilt);
  }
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
  roster::copySources(base);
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
