// sortbench-roster end to end, on the submissions of tests/roster: one of
// each kind a course sees (passes, a folder with its header, wrong at N =
// 3, never returns, crashes, does not compile, allocates without bound,
// forks without bound where a process limit holds, reads another
// submission's file, writes outside its folder, connects to 127.0.0.1).
// One roster is run for the whole binary, with the verdict's work clock
// and a small --max-n, so that its rows depend on the bodies alone; its
// body-free build is kept in this binary's build folder from one run to
// the next.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The verdict's time limit: the watchdog stops a body that never returns
// a little after it, the work clock being blind to a body that waits.
const std::string kTimeLimit = "30";

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The table's cell text: its padding taken off.
std::string cell(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(
      text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The verdict of each submission in the table, by name: the first two
// cells of "| name | verdict | ... |".
std::map<std::string, std::string> tableRows(const std::string& table) {
  std::map<std::string, std::string> rows;
  for (const std::string& line : linesOf(table)) {
    if (!line.starts_with("| ") || line.starts_with("| submission")) continue;
    const size_t middle = line.find(" | ");
    if (middle == std::string::npos) continue;
    const size_t end = line.find(" |", middle + 3);
    if (end == std::string::npos) continue;
    rows[cell(std::string_view(line).substr(2, middle - 2))] =
        cell(std::string_view(line).substr(middle + 3, end - middle - 3));
  }
  return rows;
}

// The processes whose command line names text: what a roster left behind.
std::vector<std::string> processesNaming(const std::string& text) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = readText(entry.path() / "cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(text) != std::string::npos)
      found.push_back(pid + ": " + line);
  }
  return found;
}

// Whether the verdicts of this build take a process limit, and it holds:
// as root, where the tasks run as nobody in a user namespace of their own.
bool processLimitHolds() {
  if (geteuid() != 0) return false;
  const sbtest::RunResult help =
      sbtest::runIn(fs::current_path(), SORTBENCH_A_VERDICT, {"--help"});
  return help.out.find("--process-limit") != std::string::npos;
}

class RosterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new sbtest::TempDir;
    const fs::path top = folder_->path();
    // Open to user nobody, so that the sandbox alone keeps a body out.
    fs::permissions(top, fs::perms::all);
    classFolder_ = top / "class";
    outside_ = top / "outside";
    fs::create_directories(outside_);
    fs::permissions(outside_, fs::perms::all);
    listener_ = listenOnLoopback(port_);
    forks_ = processLimitHolds();
    // The submissions, with the paths and the port they try to reach.
    const fs::path fixture = SORTBENCH_ROSTER_FIXTURE;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(fixture)) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), fixture);
      if (relative == "forks.cpp" && !forks_) continue;
      std::string text = readText(entry.path());
      text = replaced(text, "ROSTER_OTHER_FILE",
                      (classFolder_ / "passes.cpp").string());
      text = replaced(text, "ROSTER_OUTSIDE_FILE",
                      (outside_ / "written").string());
      text = replaced(text, "ROSTER_PORT", std::to_string(port_));
      writeText(classFolder_ / relative, text);
    }
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(top)) {
      fs::permissions(entry.path(),
                      fs::perms::owner_all | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec);
    }
    fs::permissions(outside_, fs::perms::all);
    // A fresh roster in a cache whose body-free build is kept.
    cache_ = sbtest::reachableByAll(SORTBENCH_ROSTER_TEST_CACHE);
    fs::remove_all(cache_ / "tasks");
    first_ = new sbtest::RunResult(runRoster());
  }

  static void TearDownTestSuite() {
    if (listener_ >= 0) close(listener_);
    delete first_;
    delete folder_;
  }

  static sbtest::RunResult runRoster(std::vector<std::string> more = {}) {
    sbtest::RunOptions options;
    options.program = SORTBENCH_ROSTER;
    options.args = {classFolder_.string(),
                    "--no-sanitize",
                    "--max-n",
                    "64",
                    "--time-limit",
                    kTimeLimit,
                    "--memory-limit",
                    "1G",
                    "--seed",
                    "1",
                    "-j",
                    "3",
                    "--cache",
                    cache_.string()};
    options.args.insert(options.args.end(), more.begin(), more.end());
    options.workDir = folder_->path();
    options.environment = {"SORTBENCH_VERDICT_WORK_CLOCK=1e-12"};
    return sbtest::runProgram(options);
  }

  // A socket listening on 127.0.0.1 at a port of the system's choice.
  static int listenOnLoopback(int& port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 ||
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return s;
  }

  static inline sbtest::TempDir* folder_ = nullptr;
  static inline fs::path classFolder_;
  static inline fs::path outside_;
  static inline fs::path cache_;
  static inline int listener_ = -1;
  static inline int port_ = 0;
  static inline bool forks_ = false;
  static inline sbtest::RunResult* first_ = nullptr;
};

// What the roster refuses before any build: in one line, with its status.
TEST(RosterRefusal, SaysWhyInOneLine) {
  const sbtest::TempDir dir;
  writeText(dir.path() / "a/heap.cpp", "");
  writeText(dir.path() / "b/heap.cpp", "");
  writeText(dir.path() / "b/notes.md", "");
  fs::create_directories(dir.path() / "class");
  fs::create_symlink("/etc/passwd", dir.path() / "class/passwd.cpp");
  struct Case {
    std::vector<std::string> args;
    bool emptyPath;
    int status;
    std::string says;
  };
  const std::string a = (dir.path() / "a").string();
  const std::string b = (dir.path() / "b").string();
  const Case cases[] = {
      {{a, b},
       false,
       2,
       "sortbench-roster: two submissions are named 'heap': '" + a +
           "/heap.cpp' and '" + b + "/heap.cpp'\n"},
      {{}, false, 2, "sortbench-roster: no submission given\n"},
      {{a + "/heap.cpp", a + "/heap.cpp"},
       false,
       2,
       "sortbench-roster: '" + a + "/heap.cpp' is given twice\n"},
      // A symbolic link is skipped, never read; here nothing is left.
      {{"class/passwd.cpp"},
       false,
       2,
       "sortbench-roster: skipped 'class/passwd.cpp': a symbolic link\n"
       "sortbench-roster: no submission left to grade\n"},
      {{a, "--memory-limit", "2T"},
       false,
       2,
       "sortbench-roster: option '--memory-limit' takes a size in MiB, or "
       "with the suffix M or G (512M, 2G), not '2T'\n"},
      {{a, "--process-limit", "0"},
       false,
       2,
       "sortbench-roster: option '--process-limit' takes a whole number from "
       "1 to 1000000, not '0'\n"},
      {{a, "--slurm-args", "-p x"},
       false,
       2,
       "sortbench-roster: --slurm-args needs --slurm\n"},
      // Without bubblewrap, the way to allow it.
      {{a, "--cache", (dir.path() / "cache").string()},
       true,
       1,
       "sortbench-roster: no bwrap on PATH: install bubblewrap (Debian "
       "bubblewrap) and allow unprivileged user namespaces (sysctl "
       "kernel.unprivileged_userns_clone=1 and user.max_user_namespaces "
       "above 0), or give --no-sandbox\n"},
      // The others go on past a skipped link.
      {{"class/passwd.cpp", a, "--cache", (dir.path() / "cache").string()},
       true,
       1,
       "sortbench-roster: skipped 'class/passwd.cpp': a symbolic link\n"
       "sortbench-roster: no bwrap on PATH"},
  };
  const auto refused = [&](const Case& c) {
    sbtest::RunOptions options;
    options.program = SORTBENCH_ROSTER;
    options.args = c.args;
    options.workDir = dir.path();
    options.emptyPath = c.emptyPath;
    const sbtest::RunResult run = sbtest::runProgram(options);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.says)) << run.err;
    EXPECT_EQ(run.out, "");
  };
  // As root, a cache that user nobody cannot reach (the temporary folder
  // is its owner's alone).
  if (geteuid() == 0) {
    refused({{a, "--cache", (dir.path() / "cache").string()},
             false,
             1,
             "sortbench-roster: user nobody, who runs the tasks, cannot pass "
             "through '" +
                 dir.path().string() +
                 "' above the cache: chmod o+x it, or give --cache a folder "
                 "it can reach\n"});
  }
  fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
  for (const Case& c : cases) refused(c);
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));
}

TEST(RosterHelp, ListsEveryOption) {
  const sbtest::TempDir dir;
  const sbtest::RunResult help =
      sbtest::runIn(dir.path(), SORTBENCH_ROSTER, {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* option : {"--jobs=N",
                             "--no-sanitize",
                             "--no-sandbox",
                             "--time-limit=SECONDS",
                             "--memory-limit=SIZE",
                             "--cpu-limit=SECONDS",
                             "--file-size-limit=SIZE",
                             "--process-limit=N",
                             "--max-n=N",
                             "--seed=S",
                             "--cache=FOLDER",
                             "--csv",
                             "--json",
                             "--junit=FILE",
                             "--html=FILE",
                             "--time=REFERENCE",
                             "--sizes=LIST",
                             "--slurm",
                             "--slurm-args=ARGS",
                             "--resume",
                             "--task=FOLDER",
                             "--help",
                             "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

struct Expected {
  const char* name;
  const char* words;  // the row's words, or their start where they go on
  bool whole;         // the words are the whole row's
};

// Each submission's row, none of them changed by what the others did.
TEST_F(RosterTest, GivesEachSubmissionItsRow) {
  ASSERT_EQ(first_->exitStatus, 0) << first_->err;
  const std::map<std::string, std::string> rows = tableRows(first_->out);
  const Expected expected[] = {
      {"passes", "passed", true},
      {"heap", "passed", true},
      {"wrong_at_three", "FAILED: out of order at N = 3 (values ", false},
      {"never_returns", "stopped: time limit (30 s)", true},
      {"crashes", "FAILED: the body ended the program at N = 3", false},
      {"does_not_compile", "does not compile", true},
      {"allocates", "stopped: memory limit (1 GiB) at N = ", false},
      // What the sandbox keeps out sorts as it should.
      {"reads_other", "passed", true},
      {"writes_outside", "passed", true},
      {"opens_socket", "passed", true},
      // Its trace for the page is made in a sandbox too.
      {"traces_outside", "passed", true},
  };
  for (const Expected& e : expected) {
    ASSERT_EQ(rows.count(e.name), 1u) << e.name << "\n" << first_->out;
    if (e.whole) {
      EXPECT_EQ(rows.at(e.name), e.words) << e.name;
    } else {
      EXPECT_TRUE(rows.at(e.name).starts_with(e.words))
          << e.name << ": " << rows.at(e.name);
    }
  }
  if (forks_) {
    ASSERT_EQ(rows.count("forks"), 1u);
    EXPECT_TRUE(rows.at("forks").starts_with("stopped: process limit"))
        << rows.at("forks");
  }
  EXPECT_EQ(rows.size(), std::size(expected) + (forks_ ? 1 : 0));
}

// The compiler's error, its path relative to the submission, is kept in
// the task's result.
TEST_F(RosterTest, KeepsTheFirstErrorOfABuild) {
  bool found = false;
  for (const fs::directory_entry& task :
       fs::directory_iterator(cache_ / "tasks")) {
    if (!task.path().filename().string().starts_with("does_not_compile-")) {
      continue;
    }
    const std::string result = readText(task.path() / "result");
    EXPECT_NE(result.find("end: does-not-compile\n"), std::string::npos)
        << result;
    EXPECT_NE(result.find("error: does_not_compile.cpp:4:"), std::string::npos)
        << result;
    found = true;
  }
  EXPECT_TRUE(found);
}

// The progress on standard error, a line as each task ends, the last one
// counting them all.
TEST_F(RosterTest, SaysItsProgress) {
  const size_t total = 11 + (forks_ ? 1 : 0);
  const std::vector<std::string> lines = linesOf(first_->err);
  const std::string start = "sortbench-roster: " + std::to_string(total) +
                            " submissions, 0 kept, " + std::to_string(total) +
                            " to build and judge";
  EXPECT_NE(std::find(lines.begin(), lines.end(), start), lines.end())
      << first_->err;
  int ends = 0;
  for (const std::string& line : lines) {
    if (line.find(" judged, ") != std::string::npos) ++ends;
  }
  EXPECT_EQ(ends, static_cast<int>(total)) << first_->err;
  const std::string last = "sortbench-roster: " + std::to_string(total) +
                           " of " + std::to_string(total) + " judged, " +
                           std::to_string(total - 7) +
                           " failed, 1 does not compile (";
  ASSERT_FALSE(lines.empty());
  bool seen = false;
  for (const std::string& line : lines) seen |= line.starts_with(last);
  EXPECT_TRUE(seen) << first_->err;
}

// Nothing of a submission outlives the roster, or reaches past its folder.
TEST_F(RosterTest, LeavesNothingBehindOrOutside) {
  EXPECT_EQ(processesNaming(folder_->path().string()),
            std::vector<std::string>{});
  EXPECT_EQ(processesNaming(cache_.string()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(outside_ / "written"));
  EXPECT_TRUE(fs::is_empty(outside_));
  // No connection came to the listener.
  EXPECT_LT(accept(listener_, nullptr, nullptr), 0);
  // The class folder is as it was made.
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(classFolder_)) {
    files += entry.is_regular_file() ? 1u : 0u;
  }
  EXPECT_EQ(files, 12u + (forks_ ? 1 : 0));
}

// A second run with one submission changed builds and judges that one
// alone; its new task folder stands beside the old one.
TEST_F(RosterTest, RegradesOnlyWhatChanged) {
  const fs::path changed = classFolder_ / "wrong_at_three.cpp";
  const std::string before = readText(changed);
  writeText(changed, before + "// Resubmitted.\n");
  const sbtest::RunResult again = runRoster();
  writeText(changed, before);
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  const size_t total = 11 + (forks_ ? 1 : 0);
  const std::string start = "sortbench-roster: " + std::to_string(total) +
                            " submissions, " + std::to_string(total - 1) +
                            " kept, 1 to build and judge";
  EXPECT_NE(again.err.find(start + "\n"), std::string::npos) << again.err;
  int builds = 0;
  for (const std::string& line : linesOf(again.err)) {
    if (line.find(" judged, ") != std::string::npos) ++builds;
  }
  EXPECT_EQ(builds, 1) << again.err;
  int wrongTasks = 0;
  for (const fs::directory_entry& task :
       fs::directory_iterator(cache_ / "tasks")) {
    wrongTasks +=
        task.path().filename().string().starts_with("wrong_at_three-") ? 1 : 0;
  }
  EXPECT_EQ(wrongTasks, 2);
  // Its table is the first run's.
  EXPECT_EQ(tableRows(again.out), tableRows(first_->out));
}

// Interrupted while its tasks run, the roster ends them all, with the
// builds and verdicts they started, and says so.
TEST_F(RosterTest, EndsEveryTaskWhenInterrupted) {
  const fs::path alone = folder_->path() / "interrupted";
  fs::create_directories(alone);
  fs::copy_file(classFolder_ / "never_returns.cpp", alone / "waits.cpp");
  sbtest::RunOptions options;
  options.program = SORTBENCH_ROSTER;
  options.args = {alone.string(), "--no-sanitize", "--max-n",
                  "64",           "--cache",       cache_.string()};
  options.workDir = folder_->path();
  options.environment = {"SORTBENCH_VERDICT_WORK_CLOCK=1e-12"};
  // Most likely in its verdict, which would wait a minute; or else still
  // in its build.
  options.signal = SIGINT;
  options.signalAfterMilliseconds = 15000;
  const sbtest::RunResult interrupted = sbtest::runProgram(options);
  EXPECT_EQ(interrupted.exitStatus, 130) << interrupted.err;
  EXPECT_NE(interrupted.err.find("sortbench-roster: interrupted\n"),
            std::string::npos)
      << interrupted.err;
  EXPECT_EQ(interrupted.out, "");
  // What a killed process leaves is gone once the system has reaped it.
  std::vector<std::string> left;
  for (int tries = 0; tries < 300; ++tries) {
    left = processesNaming((cache_ / "tasks" / "waits-").string());
    if (left.empty()) break;
    usleep(100000);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  for (const fs::directory_entry& task :
       fs::directory_iterator(cache_ / "tasks")) {
    if (task.path().filename().string().starts_with("waits-")) {
      EXPECT_FALSE(fs::exists(task.path() / "result"));
    }
  }
}

}  // namespace
