// The limits of the body's sandbox, through the verdict: a body that forks
// without bound is stopped at the process limit, one that spins at the
// processor-time limit, one that writes a large file at the file-size
// limit, each said as its limit; a body that opens a socket, reads or
// writes outside its sandbox does not reach what it tried (each would sort
// wrongly, or leave a file, where it did). The verdicts run as user nobody
// when the test runs as root, for whom the process limit does not hold,
// from a folder nobody can read; the words of the limits are read back as
// the roster reads them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helper_folders.h"
#include "process.h"
#include "run_program.h"
#include "runner_start.h"
#include "sandbox_limits.h"
#include "verdict_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kNobody = 65534;
// The port opens_socket connects to.
constexpr uint16_t kBodysPort = 47613;
// The file writes_outside creates in /tmp, and beside its programs.
constexpr const char* kMark = "sortbench-body-was-here";
// The name of forks_without_bound's processes.
constexpr const char* kForker = "sortbench-forks";

bool root() { return geteuid() == 0; }

// A verdict program and its runner, and its counted program where there
// is one, copied into a folder that every user may read (the build folder
// may lie where user nobody cannot), with a working and temporary folder
// of the user's who runs it.
class Copied {
 public:
  explicit Copied(const fs::path& verdict) {
    fs::permissions(dir_.path(), fs::perms(0755));
    const fs::path runner = verdict.parent_path().parent_path() /
                            protocol::kRunnerFolder / verdict.filename();
    for (const auto& [from, folder] :
         {std::pair{verdict, std::string("verdict")},
          std::pair{runner, std::string(protocol::kRunnerFolder)}}) {
      fs::create_directory(dir_.path() / folder);
      fs::permissions(dir_.path() / folder, fs::perms(0755));
      fs::copy_file(from, dir_.path() / folder / from.filename());
    }
    const fs::path counted =
        verdict.parent_path().parent_path() / verdict.filename();
    if (fs::exists(counted)) {
      fs::copy_file(counted, dir_.path() / counted.filename());
    }
    program_ = dir_.path() / "verdict" / verdict.filename();
    fs::create_directory(work());
    if (root() && chown(work().c_str(), kNobody, kNobody) != 0) {
      ADD_FAILURE() << "cannot give " << work() << " to nobody";
    }
  }
  const fs::path& program() const { return program_; }
  fs::path work() const { return dir_.path() / "work"; }
  const fs::path& dir() const { return dir_.path(); }

  // Runs the verdict with args, as nobody when this is root.
  sbtest::RunResult run(std::vector<std::string> args,
                        bool asNobody = root()) const {
    sbtest::RunOptions options;
    options.program = program_;
    options.args = std::move(args);
    options.workDir = work();
    options.asUserNobody = asNobody;
    options.environment.push_back("TMPDIR=" + work().string());
    return sbtest::runProgram(options);
  }

 private:
  sbtest::TempDir dir_;
  fs::path program_;
};

// Runs, as the verdicts here run, a shell in a sandbox as the runner's
// under a process limit of limit that starts ten sleeps: whether it could.
std::optional<bool> tenUnderLimit(int64_t limit) {
  const std::string bwrap = tools::programOnPath("bwrap");
  if (bwrap.empty()) return std::nullopt;
  tools::SandboxLimits limits;
  limits.processes = limit;
  std::vector<std::string> args =
      tools::sandboxArguments(bwrap, "/tmp", limits);
  args.erase(args.begin());
  args.emplace_back("--");
  for (const std::string& part : tools::processLimitPrefix(limits)) {
    args.push_back(part);
  }
  args.insert(args.end(), {"/bin/sh", "-c",
                           "i=0; while [ $i -lt 10 ]; do sleep 1 & "
                           "i=$((i+1)); done; wait"});
  sbtest::RunOptions options;
  options.program = bwrap;
  options.args = args;
  options.workDir = "/";
  options.asUserNobody = root();
  return sbtest::runProgram(options).exitStatus == 0;
}

// Why the process limit cannot be shown to hold here, or "" where it
// holds: bubblewrap runs for the user the verdicts run as, and a sandbox
// of a limit of 6 cannot start ten processes while one of 20 can.
std::string whyNoProcessLimit() {
  static const std::string why = [] {
    const std::optional<bool> roomy = tenUnderLimit(20);
    if (!roomy || !*roomy) {
      return std::string("bubblewrap cannot make a sandbox here for ") +
             (root() ? "user nobody" : "this user");
    }
    if (*tenUnderLimit(6)) {
      return std::string("the process limit does not hold in a sandbox here");
    }
    return std::string();
  }();
  return why;
}

// The processes named name (their comm), with their command lines.
std::vector<std::string> processesNamed(const std::string& name) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string comm = sbtest::readFile(entry.path() / "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) found.push_back(entry.path().string());
  }
  return found;
}

// A socket that listens on 127.0.0.1 at port, closed with the object.
class Listener {
 public:
  explicit Listener(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0 &&
                 listen(fd_, 16) == 0;
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool listening() const { return listening_; }

 private:
  int fd_ = -1;
  bool listening_ = false;
};

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> lines;  // each is part of a line of the output
  std::string lastStart;           // the last line starts with this
  // The limit the output says stopped the body, as read back; "" for none.
  std::string stopped;
  bool needsProcessLimit = false;  // run only where the process limit holds
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VerdictLimitsTest : public ::testing::TestWithParam<Case> {};

TEST_P(VerdictLimitsTest, SaysTheLimitThatStoppedTheBody) {
  const Case& c = GetParam();
  if (c.needsProcessLimit) {
    const std::string why = whyNoProcessLimit();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const Copied copied(c.program);
  const sbtest::RunResult result = copied.run(c.args);
  EXPECT_EQ(result.exitStatus, c.status) << result.out << result.err;
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  ASSERT_FALSE(lines.empty()) << result.err;
  for (const std::string& wanted : c.lines) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              return line.find(wanted) != std::string::npos;
                            }))
        << "no line holds: " << wanted << "\n"
        << result.out;
  }
  const auto last = std::find_if(
      lines.rbegin(), lines.rend(),
      [](const std::string& line) { return line.starts_with("verdict: "); });
  ASSERT_NE(last, lines.rend()) << result.out;
  EXPECT_TRUE(last->starts_with(c.lastStart)) << *last;
  const std::optional<protocol::StoppedBy> stopped =
      protocol::readStopped(result.out);
  EXPECT_EQ(stopped ? stopped->text : "", c.stopped) << result.out;
}

const std::string kEnded = ": the body ended the program: ";
// Under AddressSanitizer the memory limit is the sanitizer's own, which
// its report says.
#ifdef __SANITIZE_ADDRESS__
const std::string kMemoryStopped;
#else
const std::string kMemoryStopped = "stopped: memory limit (256 MiB)";
#endif

INSTANTIATE_TEST_SUITE_P(
    Bodies, VerdictLimitsTest,
    ::testing::Values(
        // Forks in a loop, its children too: its sandbox fills up to the
        // limit, and is stopped there, long before the time limit.
        Case{"ForksWithoutBound",
             SORTBENCH_VERDICT_forks_without_bound,
             {"--process-limit", "16", "--time-limit", "120", "--input",
              "sorted", "--max-n", "64", "--seed", "1"},
             1,
             {kEnded + "stopped: process limit (16); reproduce: ",
              " --process-limit 16 "},
             "verdict: FAILED: the body ended the program at N = ",
             "stopped: process limit (16)",
             true},
        // The cross-check's counted program runs under the same limits,
        // and still finds the counts that differ from the runner's.
        Case{"CrossChecksUnderTheLimits",
             SORTBENCH_VERDICT_sorts_apart_in_the_sweep,
             {"--process-limit", "64", "--cpu-limit", "120",
              "--file-size-limit", "64M", "--max-n", "64", "--seed", "1"},
             1,
             {"N = 2: counts differ from the sweep's: the verdict's runner "
              "counted 1 compares, 1 swaps, 0 copies, the counted program's "
              "sweep 0 compares, 0 swaps, 0 copies"},
             "verdict: FAILED: counts differ from the sweep's at N = 2",
             "",
             true},
        // Never returns on equal values, on the processor: its processor
        // time passes the limit of 1 s long before the time limit.
        Case{"SpinsPastTheProcessorTimeLimit",
             SORTBENCH_VERDICT_never_returns,
             {"--cpu-limit", "1", "--time-limit", "600", "--input", "equal",
              "--seed", "1"},
             1,
             {kEnded + "stopped: processor time limit (1 s); reproduce: ",
              " --cpu-limit 1 "},
             "verdict: FAILED: the body ended the program at N = ",
             "stopped: processor time limit (1 s)"},
        // One that ignores the limit's SIGXCPU is ended by its SIGKILL, a
        // few seconds of processor time later.
        Case{"IgnoresTheProcessorTimeLimit",
             SORTBENCH_VERDICT_ignores_cpu_limit,
             {"--cpu-limit", "1", "--time-limit", "300", "--input", "sorted",
              "--max-n", "64", "--seed", "1"},
             1,
             {kEnded + "stopped: processor time limit (1 s); reproduce: "},
             "verdict: FAILED: the body ended the program at N = ",
             "stopped: processor time limit (1 s)"},
        // Writes 4 MiB at N = 64: past a limit of 1 MiB, within one of 8.
        Case{"WritesPastTheFileSizeLimit",
             SORTBENCH_VERDICT_fills_a_file,
             {"--file-size-limit", "1M", "--input", "sorted", "--max-n", "64",
              "--seed", "1"},
             1,
             {"sorted: N = 64" + kEnded +
                  "stopped: file size limit (1 MiB); reproduce: ",
              " --file-size-limit 1M --input sorted --max-n 64 --seed 1"},
             "verdict: FAILED: the body ended the program at N = 64 (sorted)",
             "stopped: file size limit (1 MiB)"},
        Case{"StaysInTheFileSizeLimit",
             SORTBENCH_VERDICT_fills_a_file,
             {"--file-size-limit", "8M", "--input", "sorted", "--max-n", "64",
              "--seed", "1"},
             0,
             {"sorted: N = 64: ok ("},
             "verdict: passed the input sorted",
             ""},
        // The memory limit is said as before, and read back alike.
        Case{"PassesTheMemoryLimit",
             SORTBENCH_VERDICT_allocates_too_much,
             {"--memory-limit", "256M", "--input", "sorted", "--max-n", "64",
              "--seed", "1"},
             1,
             {},
             "verdict: FAILED: the body ended the program at N = 64 (sorted)",
             kMemoryStopped},
        // Touches 64 MiB more at every call: stopped at the limit, on its
        // address space, or, under AddressSanitizer, on the resident
        // memory of its sandbox, said alike.
        Case{"TouchesPastTheMemoryLimit",
             SORTBENCH_VERDICT_touches_too_much,
             {"--memory-limit", "256M", "--input", "sorted", "--max-n", "64",
              "--seed", "1"},
             1,
             {kEnded + "stopped: memory limit (256 MiB); reproduce: ",
              " --memory-limit 256M "},
             "verdict: FAILED: the body ended the program at N = ",
             "stopped: memory limit (256 MiB)"},
        // What it read of /etc/passwd, /root or the verdict's folder would
        // make it sort wrongly: in its sandbox there is nothing to read.
        Case{"ReadsOutsideItsSandbox",
             SORTBENCH_VERDICT_reads_outside,
             {"--input", "sorted", "--max-n", "64", "--seed", "1"},
             0,
             {"sorted: N = 64: ok ("},
             "verdict: passed the input sorted",
             ""},
        // And it does where the sandbox is gone: what it tries is seen.
        Case{"ReadsOutsideWithoutASandbox",
             SORTBENCH_VERDICT_reads_outside,
             {"--input", "reversed", "--max-n", "64", "--seed", "1",
              "--no-sandbox"},
             1,
             {"reversed: N = 2: out of order: "},
             "verdict: FAILED: out of order at ",
             ""}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.name);
    });

// A connection to 127.0.0.1, where this test listens, would make the body
// sort wrongly: in its sandbox, with no network, it sorts right; without
// the sandbox the connection is made, and seen.
TEST(VerdictSandboxTest, KeepsTheNetworkFromTheBody) {
  const Listener listener(kBodysPort);
  if (!listener.listening()) {
    GTEST_SKIP() << "port " << kBodysPort << " of 127.0.0.1 is taken";
  }
  const Copied copied(SORTBENCH_VERDICT_opens_socket);
  const std::vector<std::string> args = {"--input", "reversed", "--max-n",
                                         "64",      "--seed",   "1"};
  const sbtest::RunResult sandboxed = copied.run(args);
  EXPECT_EQ(sandboxed.exitStatus, 0) << sandboxed.out << sandboxed.err;
  EXPECT_NE(sandboxed.out.find("verdict: passed the input reversed"),
            std::string::npos)
      << sandboxed.out;
  std::vector<std::string> bare = args;
  bare.emplace_back("--no-sandbox");
  const sbtest::RunResult open = copied.run(bare);
  EXPECT_EQ(open.exitStatus, 1) << open.out << open.err;
  EXPECT_NE(open.out.find("verdict: FAILED: out of order at "),
            std::string::npos)
      << open.out;
}

// A file created in /tmp and beside the programs that started the body
// stays in the sandbox: none appears on this machine.
TEST(VerdictSandboxTest, KeepsTheBodysFilesInItsSandbox) {
  const fs::path mark = fs::path("/tmp") / kMark;
  std::error_code error;
  fs::remove(mark, error);
  const Copied copied(SORTBENCH_VERDICT_writes_outside);
  const sbtest::RunResult result =
      copied.run({"--input", "sorted", "--max-n", "64", "--seed", "1"});
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
  EXPECT_FALSE(fs::exists(mark));
  for (const auto& entry : fs::recursive_directory_iterator(copied.dir())) {
    EXPECT_NE(entry.path().filename(), kMark) << entry.path();
  }
}

// However many processes it made, none is left once the verdict ends.
TEST(VerdictSandboxTest, LeavesNoProcessOfAForkingBodyBehind) {
  const std::string why = whyNoProcessLimit();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(processesNamed(kForker), std::vector<std::string>{});
  const Copied copied(SORTBENCH_VERDICT_forks_without_bound);
  const sbtest::RunResult result =
      copied.run({"--process-limit", "32", "--input", "reversed", "--max-n",
                  "64", "--seed", "1"});
  EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
  // The sandbox's processes end with it, as the kernel gets to them.
  std::vector<std::string> left = processesNamed(kForker);
  for (int wait = 0; wait < 300 && !left.empty(); ++wait) {
    usleep(100000);
    left = processesNamed(kForker);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

// The trace's sandbox has the limits too, and its end is said on
// standard error.
TEST(VerdictSandboxTest, TracesUnderTheLimits) {
  const std::string why = whyNoProcessLimit();
  if (!why.empty()) GTEST_SKIP() << why;
  const Copied copied(SORTBENCH_VERDICT_forks_without_bound);
  const sbtest::RunResult result =
      copied.run({"--trace", "8", "--process-limit", "16"});
  EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("while tracing N = 8 (random): stopped: process "
                            "limit (16)"),
            std::string::npos)
      << result.err;
}

// As root the process limit cannot hold: the verdict refuses it, before
// any body runs, rather than run a body that may fork without bound.
TEST(VerdictSandboxTest, RefusesTheProcessLimitAsRoot) {
  if (!root()) GTEST_SKIP() << "runs as root only";
  const Copied copied(SORTBENCH_VERDICT_fills_a_file);
  const sbtest::RunResult result =
      copied.run({"--process-limit", "64", "--max-n", "64"}, false);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(": the process limit does not hold for root "
                            "(user 0)"),
            std::string::npos)
      << result.err;
}

// The limits' options take what they say, and nothing else.
TEST(VerdictSandboxTest, TakesTheLimitsAsTheirOptionsSay) {
  struct Usage {
    std::vector<std::string> args;
    std::string said;  // part of the error's line
  };
  const std::vector<Usage> usages{
      {{"--process-limit", "3"},
       "option '--process-limit' takes 0 (none) or at least 8"},
      {{"--process-limit", "many"}, "option '--process-limit' takes"},
      {{"--cpu-limit", "1.5"}, "option '--cpu-limit' takes"},
      {{"--file-size-limit", "1K"},
       "option '--file-size-limit' takes a size in MiB"},
  };
  const Copied copied(SORTBENCH_VERDICT_fills_a_file);
  for (const Usage& usage : usages) {
    const sbtest::RunResult result = copied.run(usage.args, false);
    EXPECT_EQ(result.exitStatus, 2) << usage.args[0] << result.err;
    EXPECT_NE(result.err.find(usage.said), std::string::npos) << result.err;
  }
}

// The words of a limit, written and read back from a verdict's output:
// only from the lines of an end, and whole.
TEST(VerdictLinesTest, ReadsBackTheLimitThatStoppedTheBody) {
  using protocol::Limit;
  struct Read {
    std::string output;
    std::optional<Limit> limit;
    std::string text;
  };
  const std::string ended = "sorted: N = 64: the body ended the program: ";
  const std::vector<Read> reads{
      {ended + protocol::stoppedText(Limit::kProcesses, "64") +
           "; reproduce: x\nverdict: FAILED: the body ended the program at "
           "N = 64 (sorted)\n",
       Limit::kProcesses, "stopped: process limit (64)"},
      {ended + protocol::stoppedText(Limit::kProcessorTime, "120 s") + "\n",
       Limit::kProcessorTime, "stopped: processor time limit (120 s)"},
      {ended + protocol::stoppedText(Limit::kFileSize, "256 MiB") +
           ", after a sanitizer's report (above); reproduce: x\n",
       Limit::kFileSize, "stopped: file size limit (256 MiB)"},
      {ended + protocol::stoppedText(Limit::kMemory, "") + "; reproduce: x\n",
       Limit::kMemory, "stopped: memory limit"},
      {protocol::failedLine("the body ended the program before its first "
                            "sort (in a static constructor or "
                            "initializer): " +
                            protocol::stoppedText(Limit::kMemory, "2 GiB")) +
           "\n",
       Limit::kMemory, "stopped: memory limit (2 GiB)"},
      // Not from a body's name, nor from another rule's line.
      {protocol::headerLine("stopped: process limit (64)") + "\n", std::nullopt,
       ""},
      {"sorted: N = 64: out of order: stopped: process limit (64)\n",
       std::nullopt, ""},
      {ended + "stopped when its output passed 16.0 MB\n", std::nullopt, ""},
      {ended + "stopped: process limit (64\n", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Read& read : reads) {
    const std::optional<protocol::StoppedBy> stopped =
        protocol::readStopped(read.output);
    EXPECT_EQ(stopped.has_value(), read.limit.has_value()) << read.output;
    if (!stopped || !read.limit) continue;
    EXPECT_EQ(stopped->limit, *read.limit) << read.output;
    EXPECT_EQ(stopped->text, read.text) << read.output;
  }
}

// A sandboxed request carries its limits: set in the child before
// bubblewrap, the processes' inside it before the program, /tmp of the
// file-size limit's size and the root read-only under one; none added
// where none is asked for.
TEST(SandboxRequestTest, CarriesItsLimits) {
  tools::SandboxLimits limits;
  limits.processes = 64;
  limits.fileSize = int64_t{1} << 20;
  tools::ProcessRequest request;
  request.program = "/usr/bin/true";
  request.args = {"--sizes", "2"};
  request.folder = "/tmp";
  tools::sandboxRequest(request, "/usr/bin/bwrap", limits);
  const std::vector<std::string>& args = request.args;
  const auto at = [&](const std::vector<std::string>& part) {
    return std::search(args.begin(), args.end(), part.begin(), part.end()) -
           args.begin();
  };
  const auto end = static_cast<std::ptrdiff_t>(args.size());
  EXPECT_LT(at({"--size", "1048576", "--tmpfs", "/tmp"}), end);
  EXPECT_LT(at({"--remount-ro", "/"}), at({"--", "/usr/bin/prlimit"}));
  EXPECT_LT(at({"--", "/usr/bin/prlimit", "--nproc=64", "--", "/usr/bin/true",
                "--sizes", "2"}),
            end);
  EXPECT_TRUE(static_cast<bool>(request.inChild));

  tools::ProcessRequest plain;
  plain.program = "/usr/bin/true";
  plain.folder = "/tmp";
  tools::sandboxRequest(plain, "/usr/bin/bwrap", tools::SandboxLimits{});
  for (const char* absent : {"--size", "--remount-ro", "/usr/bin/prlimit"}) {
    EXPECT_EQ(std::find(plain.args.begin(), plain.args.end(), absent),
              plain.args.end())
        << absent;
  }
}

}  // namespace
