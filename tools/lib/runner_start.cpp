#include "runner_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>

#include "monotonic_clock.h"
#include "runner_protocol.h"

namespace tools {

namespace {

using namespace runner_protocol;

// The runner, for the signal handlers: its process (bubblewrap, whose end
// ends the sandbox, or without the sandbox the leader of the runner's
// process group), and the first process of the sandbox's namespace, whose
// end ends every process in it, as a descriptor (pidfd) once bubblewrap
// has said which it is: no other process that later takes its number is
// ended instead.
volatile sig_atomic_t runnerProcess = 0;
volatile sig_atomic_t runnerGroup = 0;
volatile sig_atomic_t runnerNamespace = -1;
// The folder of the runner's reports.
char runnerLogs[4096] = {};

void endNow(pid_t process, bool group, int space) {
  if (space >= 0) syscall(SYS_pidfd_send_signal, space, SIGKILL, nullptr, 0);
  if (process > 0) kill(group ? -process : process, SIGKILL);
}

// SIGINT, SIGTERM and SIGHUP end the runner, remove its reports' folder
// where it holds none, then end the judge as they would have.
void onStop(int signal) {
  endNow(static_cast<pid_t>(runnerProcess), runnerGroup != 0,
         static_cast<int>(runnerNamespace));
  if (runnerLogs[0] != '\0') rmdir(runnerLogs);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void catchStops() {
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

// bubblewrap's status descriptor in the child (--json-status-fd), and the
// one it reads its arguments from (--args): its command line, which every
// process of the sandbox can read as /proc/1/cmdline, names no path
// outside the sandbox.
constexpr int kStatus = 6;
constexpr int kArguments = 7;

// How long bubblewrap is waited for to say that the sandbox stands.
constexpr double kSandboxWait = 60;

// Whether the runner, built as the judge is, runs under AddressSanitizer.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under a file-size limit the sandbox's root, a folder in memory of no
// size of its own, is made read-only once all is placed in it: /tmp, of
// the limit's size, and the folders bound writable stay as they are.
void closeRoot(std::vector<std::string>& arguments,
               const SandboxLimits& limits) {
  if (limits.fileSize > 0) {
    arguments.insert(arguments.end(), {"--remount-ro", "/"});
  }
}

// The arguments that start the runner: bubblewrap's around it, or the
// runner alone. Its environment holds only the sanitizers' options, the
// same wherever it runs.
std::vector<std::string> runnerArguments(const RunnerStart& start,
                                         const std::string& bwrap) {
  if (!start.sandbox) {
    std::vector<std::string> arguments = start.under;
    arguments.push_back(start.runner);
    return arguments;
  }
  std::vector<std::string> arguments =
      sandboxArguments(bwrap, kSandboxLog, start.limits);
  arguments.insert(arguments.end(),
                   {"--dir", std::string(kSandboxFolder), "--ro-bind",
                    start.runner, std::string(kSandboxRunner), "--bind",
                    start.logs, std::string(kSandboxLog), "--chdir", "/"});
  closeRoot(arguments, start.limits);
  arguments.insert(arguments.end(),
                   {"--json-status-fd", std::to_string(kStatus), "--"});
  const std::vector<std::string> prefix = processLimitPrefix(start.limits);
  arguments.insert(arguments.end(), prefix.begin(), prefix.end());
  arguments.insert(arguments.end(), start.under.begin(), start.under.end());
  arguments.emplace_back(kSandboxRunner);
  return arguments;
}

// Waits for bubblewrap to say the number of the sandbox's first process,
// which it says once the sandbox stands and never where it cannot make
// one; the first process, or -1 with why (from bubblewrap's standard
// error, errors).
pid_t awaitSandbox(int status, int errors, std::string& why) {
  std::string said;
  const double until = monotonic_clock::seconds() + kSandboxWait;
  while (said.find("child-pid") == std::string::npos) {
    const double left = until - monotonic_clock::seconds();
    pollfd fd{status, POLLIN, 0};
    if (left <= 0) break;
    const int ready = poll(&fd, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[512];
    const ssize_t got = read(status, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.append(bytes, static_cast<size_t>(got));
  }
  if (const size_t at = said.find("\"child-pid\":"); at != std::string::npos) {
    return static_cast<pid_t>(std::strtol(
        said.c_str() + at + std::strlen("\"child-pid\":"), nullptr, 10));
  }
  fcntl(errors, F_SETFL, fcntl(errors, F_GETFL) | O_NONBLOCK);
  char bytes[4096];
  const ssize_t got = read(errors, bytes, sizeof bytes);
  if (got > 0) why.assign(bytes, static_cast<size_t>(got));
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) {
    why.pop_back();
  }
  if (const size_t end = why.find('\n'); end != std::string::npos) {
    why.resize(end);
  }
  return -1;
}

}  // namespace

std::runtime_error runnerStartFailure(const std::string& why) {
  return std::runtime_error("cannot start the body's runner: " + why);
}

std::string makeRunnerLogs() {
  const char* temporary = std::getenv("TMPDIR");
  std::string logs =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary
                                                             : "/tmp") +
      "/sortbench-runner-XXXXXX";
  if (mkdtemp(logs.data()) == nullptr) {
    throw runnerStartFailure("a folder for its sanitizers' reports: " +
                             std::string(std::strerror(errno)));
  }
  if (logs.size() < sizeof runnerLogs) {
    std::memcpy(runnerLogs, logs.c_str(), logs.size() + 1);
  }
  return logs;
}

void removeRunnerLogs(const std::string& logs) {
  runnerLogs[0] = '\0';
  if (logs.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(logs, ignored);
}

std::string programOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view{}
                                              : folders.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string sanitizerOptions(const char* variable, std::string_view folder,
                             int64_t memoryLimit) {
  const char* given = std::getenv(variable);
  std::string options = given != nullptr ? given : "";
  if (!options.empty()) options += ':';
  if (kAddressSanitizer && memoryLimit > 0 &&
      std::string_view(variable) == "ASAN_OPTIONS") {
    const std::string mib =
        std::to_string(std::max<int64_t>(1, memoryLimit >> 20));
    options +=
        "hard_rss_limit_mb=" + mib + ":max_allocation_size_mb=" + mib + ":";
  }
  return options + "log_path=" + std::string(folder) + "/" +
         std::string(kSanitizerLog);
}

void appendSystemBinds(std::vector<std::string>& arguments) {
  arguments.insert(arguments.end(), {"--ro-bind", "/usr", "/usr"});
  for (const char* top : {"/bin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    char target[4096];
    const ssize_t length = readlink(top, target, sizeof target - 1);
    if (length > 0) {
      arguments.insert(
          arguments.end(),
          {"--symlink", std::string(target, static_cast<size_t>(length)), top});
    } else {
      arguments.insert(arguments.end(), {"--ro-bind-try", top, top});
    }
  }
}

std::vector<std::string> sandboxArguments(const std::string& bwrap,
                                          std::string_view logFolder,
                                          int64_t memoryLimit) {
  SandboxLimits limits;
  limits.memory = memoryLimit;
  return sandboxArguments(bwrap, logFolder, limits);
}

std::vector<std::string> sandboxArguments(const std::string& bwrap,
                                          std::string_view logFolder,
                                          const SandboxLimits& limits) {
  std::vector<std::string> arguments = {bwrap, "--unshare-all",
                                        "--die-with-parent", "--new-session",
                                        "--clearenv"};
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    arguments.insert(arguments.end(),
                     {"--setenv", variable,
                      sanitizerOptions(variable, logFolder, limits.memory)});
  }
  // The system, read-only: the libraries the runner loads.
  appendSystemBinds(arguments);
  arguments.insert(arguments.end(),
                   {"--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache",
                    "--proc", "/proc", "--dev", "/dev"});
  if (limits.fileSize > 0) {
    arguments.insert(arguments.end(),
                     {"--size", std::to_string(limits.fileSize)});
  }
  arguments.insert(arguments.end(), {"--tmpfs", "/tmp"});
  return arguments;
}

void sandboxRequest(ProcessRequest& request, const std::string& bwrap,
                    int64_t memoryLimit) {
  SandboxLimits limits;
  limits.memory = memoryLimit;
  sandboxRequest(request, bwrap, limits);
}

void sandboxRequest(ProcessRequest& request, const std::string& bwrap,
                    const SandboxLimits& limits) {
  const std::string path =
      std::filesystem::absolute(request.program).lexically_normal().string();
  const std::string place =
      std::filesystem::absolute(request.folder).lexically_normal().string();
  std::vector<std::string> args = sandboxArguments(bwrap, place, limits);
  args.erase(args.begin());
  args.insert(args.end(), {"--ro-bind", path, path, "--bind", place, place,
                           "--chdir", place});
  closeRoot(args, limits);
  args.push_back("--");
  const std::vector<std::string> prefix = processLimitPrefix(limits);
  args.insert(args.end(), prefix.begin(), prefix.end());
  args.push_back(path);
  args.insert(args.end(), request.args.begin(), request.args.end());
  request.program = bwrap;
  request.args = std::move(args);
  request.inChild = [limits] { applyProcessLimits(limits); };
}

StartedRunner startRunner(const RunnerStart& start, const RunnerEnds& ends,
                          int errors) {
  // The runner's ends are the judge's to close, whether it starts or not.
  const auto closeEnds = [&ends] {
    for (const int fd : {ends.output, ends.errors, ends.requests, ends.replies,
                         ends.progress}) {
      if (fd >= 0) close(fd);
    }
  };
  const auto failure = [&closeEnds](const std::string& why) {
    closeEnds();
    return runnerStartFailure(why);
  };
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  std::string bwrap;
  if (start.sandbox) {
    bwrap = programOnPath("bwrap");
    if (bwrap.empty()) {
      throw failure(
          "its sandbox needs bubblewrap (bwrap), which is not installed: "
          "install it (apt-get install bubblewrap), or run with --no-sandbox");
    }
  }
  if (access(start.runner.c_str(), X_OK) != 0) {
    throw failure(start.runner + ": " + std::strerror(errno));
  }
  int status[2] = {-1, -1};
  if (pipe2(status, O_CLOEXEC) != 0) {
    throw failure(std::strerror(errno));
  }
  // Everything the child needs, made before it is started: after fork()
  // it only places its descriptors and starts the runner.
  std::vector<std::string> arguments = runnerArguments(start, bwrap);
  int given = -1;  // bubblewrap's arguments, in a memory file
  if (start.sandbox) {
    // All but the command (after "--"), which bubblewrap takes from its
    // command line only.
    const size_t command = static_cast<size_t>(
        std::find(arguments.begin(), arguments.end(), "--") -
        arguments.begin());
    std::string all;
    for (size_t i = 1; i < command; ++i) {
      all += arguments[i];
      all += '\0';
    }
    given = memfd_create("sortbench-sandbox", MFD_CLOEXEC);
    if (given < 0 ||
        write(given, all.data(), all.size()) !=
            static_cast<ssize_t>(all.size()) ||
        lseek(given, 0, SEEK_SET) != 0) {
      throw failure(std::strerror(errno));
    }
    std::vector<std::string> commandLine = {bwrap, "--args",
                                            std::to_string(kArguments)};
    commandLine.insert(commandLine.end(),
                       arguments.begin() + static_cast<std::ptrdiff_t>(command),
                       arguments.end());
    arguments = std::move(commandLine);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  if (!start.sandbox) {
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      environment.push_back(
          std::string(variable) + "=" +
          sanitizerOptions(variable, start.logs, start.limits.memory));
    }
  }
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  catchStops();
  // What this process has written goes out before the child can write.
  std::fflush(stdout);
  std::fflush(stderr);
  StartedRunner runner;
  runner.process = fork();
  if (runner.process < 0) throw failure(std::strerror(errno));
  if (runner.process == 0) {
    // Each end at its place, without O_CLOEXEC there; every other
    // descriptor closed as the runner starts.
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::pair<int, int> places[] = {
        {null, STDIN_FILENO},         {ends.output, STDOUT_FILENO},
        {ends.errors, STDERR_FILENO}, {ends.requests, kRequests},
        {ends.replies, kReplies},     {ends.progress, kProgress},
        {status[1], kStatus},         {given, kArguments}};
    // Moved above every place first, so that no dup2() overwrites an end
    // still to be placed.
    int moved[std::size(places)];
    for (size_t i = 0; i < std::size(places); ++i) {
      moved[i] = fcntl(places[i].first, F_DUPFD_CLOEXEC, 64);
    }
    for (size_t i = 0; i < std::size(places); ++i) {
      if (!start.sandbox && places[i].second >= kStatus) continue;
      dup2(moved[i], places[i].second);
    }
    close_range(static_cast<unsigned>(start.sandbox ? kArguments + 1 : kStatus),
                ~0U, CLOSE_RANGE_CLOEXEC);
    if (!start.sandbox) {
      // Without the sandbox, the runner leads a process group of its own,
      // which the judge ends, and dies with the judge.
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    }
    // The runner's limits, bubblewrap's with them; the process limit is
    // set inside the sandbox, where it counts the sandbox's alone.
    applyProcessLimits(start.limits);
    // The file-size limit's signal ends the process that passes it, as it
    // would any program's: the judge ignores it, which its runner would
    // inherit.
    if (start.limits.fileSize > 0) std::signal(SIGXFSZ, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  runnerProcess = runner.process;
  runnerGroup = start.sandbox ? 0 : 1;
  if (given >= 0) close(given);
  closeEnds();
  close(status[1]);
  // bubblewrap's status is read once and kept open: it writes more later.
  runner.status = status[0];
  runner.watcher = static_cast<int>(syscall(SYS_pidfd_open, runner.process, 0));
  if (!start.sandbox) return runner;
  std::string why;
  runner.first = awaitSandbox(runner.status, errors, why);
  if (runner.first > 0) {
    // Still there: bubblewrap, not yet waited for, waits for it.
    runner.space = static_cast<int>(syscall(SYS_pidfd_open, runner.first, 0));
    runnerNamespace = runner.space;
    return runner;
  }
  endNow(runner.process, false, -1);
  waitpid(runner.process, nullptr, 0);
  forgetRunner();
  for (const int fd : {runner.status, runner.watcher}) close(fd);
  throw runnerStartFailure(
      "bubblewrap cannot make its sandbox here" +
      (why.empty() ? std::string() : " (" + why + ")") +
      ": run as root or allow user namespaces (sysctl "
      "kernel.unprivileged_userns_clone=1), or run with --no-sandbox");
}

int64_t sandboxTasks(pid_t first) {
  int64_t tasks = 0;
  std::vector<std::string> processes = {std::to_string(first)};
  // A process that ends meanwhile is passed over: it no longer counts.
  while (!processes.empty()) {
    const std::string process = std::move(processes.back());
    processes.pop_back();
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(
             "/proc/" + process + "/task", error)) {
      ++tasks;
      std::FILE* children = std::fopen((task.path() / "children").c_str(), "r");
      if (children == nullptr) continue;
      long child = 0;
      while (std::fscanf(children, "%ld", &child) == 1) {
        processes.push_back(std::to_string(child));
      }
      std::fclose(children);
    }
  }
  return tasks;
}

int64_t sandboxResident(pid_t first) {
  static const int64_t page = sysconf(_SC_PAGESIZE);
  int64_t resident = 0;
  std::vector<std::string> processes = {std::to_string(first)};
  // A process that ends meanwhile is passed over: it no longer counts.
  while (!processes.empty()) {
    const std::string process = std::move(processes.back());
    processes.pop_back();
    if (std::FILE* statm =
            std::fopen(("/proc/" + process + "/statm").c_str(), "r")) {
      long size = 0;
      long pages = 0;
      if (std::fscanf(statm, "%ld %ld", &size, &pages) == 2) {
        resident += pages * page;
      }
      std::fclose(statm);
    }
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(
             "/proc/" + process + "/task", error)) {
      std::FILE* children = std::fopen((task.path() / "children").c_str(), "r");
      if (children == nullptr) continue;
      long child = 0;
      while (std::fscanf(children, "%ld", &child) == 1) {
        processes.push_back(std::to_string(child));
      }
      std::fclose(children);
    }
  }
  return resident;
}

void endRunner(pid_t process, bool group, int space) {
  endNow(process, group, space);
}

void forgetRunner() {
  runnerProcess = 0;
  runnerNamespace = -1;
}

}  // namespace tools
