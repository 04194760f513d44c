/*
 * Runs a program as a child process and returns what it wrote and how it ended, with helpers for
 * temporary folders and text files. runProgram passes setUpChild along to be run in the child,
 * then readPipes collects both streams while a callback decides when a signal is due. The exit
 * status is fetched only once both pipes are done. Failures on the parent's side are thrown as
 * std::runtime_error, whereas a failed setup step ends the child with status 126.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

#include "files.h"
#include "process.h"

namespace sbtest {

// The folder object records its failure as text; throwing here stops a test from going on without
// a folder.
TempDir::TempDir() : folder_(tools::temporaryBase(), "sortbench-test") {
  if (!folder_.error().empty()) throw std::runtime_error(folder_.error());
}

namespace {

// The smallest pipe there is.
constexpr int kOnePage = 4096;

// Sets a resource limit of the child; ends it when that fails.
void limit(int resource, long bytes) {
  // Zero or less leaves the inherited limit in place.
  if (bytes <= 0) return;
  // Soft and hard limit are set together, so an unprivileged program cannot raise its limit again.
  const rlimit value{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(resource, &value) != 0) _exit(126);
}

// The last word on the child's standard output, limits and user, just
// before it execs.
void setUpChild(const RunOptions& options) {
  switch (options.out) {
    case StdoutTarget::kCapture:
      break;
    case StdoutTarget::kFirstLineOnly:
      // A pipe of one page: the reader closes it while the program still
      // has more to write. Shrunk here, before the program writes to it.
      if (fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kOnePage) < 0) _exit(126);
      break;
    case StdoutTarget::kDevFull: {
      // Every write to this device fails with ENOSPC, as on a full disk.
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
      // Opened without O_CLOEXEC, the spare descriptor would otherwise stay open in the program.
      close(full);
      break;
    }
    case StdoutTarget::kClosed:
      close(STDOUT_FILENO);
      break;
  }
  // Limits come before the change of user, because raising a hard limit takes privileges that
  // setuid gives up.
  limit(RLIMIT_STACK, options.stackLimitBytes);
  limit(RLIMIT_FSIZE, options.fileSizeLimitBytes);
  limit(RLIMIT_AS, options.addressSpaceLimitBytes);
  if (options.asUserNobody) {
    constexpr unsigned kNobody = 65534;
    // The order matters: once setuid has dropped root, the group calls would be refused. Clearing
    // the supplementary groups removes file access the child would otherwise keep through them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0) {
      _exit(126);
    }
  }
}

// Reads both pipes until the child closes them. With firstLineOnly the
// standard output pipe is closed by this reader after its first line feed;
// it then reads in small pieces from a pipe of one page, so that the child
// has more to write after the close whenever its output is longer than
// that page.
void readPipes(int outFd, int errFd, bool firstLineOnly,
               const std::function<int()>& untilSignal, RunResult& result) {
  constexpr size_t kSmallRead = 64;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    // The callback runs before every wait, so it sees the error text read so far and supplies a
    // fresh timeout. When the timeout expires, no entry has revents set and the next round sends
    // the signal.
    if (poll(fds, 2, untilSignal()) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data must still reach read, whose 0
      // marks the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const size_t size = i == 0 && firstLineOnly ? kSmallRead : sizeof buffer;
      const ssize_t got = read(fds[i].fd, buffer, size);
      if (got > 0) sinks[i]->append(buffer, static_cast<size_t>(got));
      // Searches all the text gathered so far, since a line may span several small reads.
      const bool lineDone =
          i == 0 && firstLineOnly && result.out.find('\n') != std::string::npos;
      if (got <= 0 || lineDone) {
        // A read may run past the line feed: "ab\ncd" is cut to its first three characters,
        // "ab\n".
        if (lineDone) result.out.resize(result.out.find('\n') + 1);
        close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult runProgram(const RunOptions& options) {
  tools::ProcessRequest request;
  request.program = options.program.string();
  request.args = options.args;
  request.folder = options.workDir;
  request.environment = options.environment;
  if (options.emptyPath) request.environment.emplace_back("PATH=");
  // The other two targets replace or close standard output in setUpChild and need no pipe.
  request.captureOutput = options.out == StdoutTarget::kCapture ||
                          options.out == StdoutTarget::kFirstLineOnly;
  request.inChild = [&options] { setUpChild(options); };
  const tools::StartedProcess started = tools::startProcess(request);
  if (started.pid < 0) {
    throw std::runtime_error("cannot start " + request.program + ": " +
                             started.error);
  }
  const pid_t pid = started.pid;
  // Without captured output, an empty pipe stands in. Its write end is closed at once, so
  // readPipes meets end of file there and its count of open pipes still reaches zero.
  int noOutput[2] = {-1, -1};
  if (started.output < 0 && pipe2(noOutput, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (noOutput[1] >= 0) close(noOutput[1]);
  const int out = started.output >= 0 ? started.output : noOutput[0];

  RunResult result;
  // The milliseconds until the signal is due (-1 when none is); sends it
  // when it is.
  const auto start = std::chrono::steady_clock::now();
  // Signal 0 means none is wanted; counting it as already sent makes poll wait without a timeout.
  bool signalled = options.signal == 0;
  const auto untilSignal = [&]() -> int {
    if (signalled) return -1;
    // A text to wait for takes precedence: signalAfterMilliseconds is then ignored.
    if (!options.signalAfterError.empty()) {
      if (result.err.find(options.signalAfterError) == std::string::npos) {
        return -1;
      }
      kill(pid, options.signal);
      signalled = true;
      return -1;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // With the signal due at 200 ms and 150 ms gone, poll waits at most 50 ms more.
    if (waited < options.signalAfterMilliseconds) {
      return static_cast<int>(options.signalAfterMilliseconds - waited);
    }
    kill(pid, options.signal);
    signalled = true;
    return -1;
  };
  // Reading must finish before waitpid: a child with more output than a pipe holds would block on
  // its write and never exit.
  readPipes(out, started.errors, options.out == StdoutTarget::kFirstLineOnly,
            untilSignal, result);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    throw std::runtime_error("waitpid failed");
  }
  // An exit with status 3 gives exitStatus 3 and signal 0; death by SIGKILL gives -1 and 9.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

RunResult runIn(const std::filesystem::path& dir,
                const std::filesystem::path& program,
                std::vector<std::string> args) {
  RunOptions options;
  options.program = program;
  options.args = std::move(args);
  options.workDir = dir;
  return runProgram(options);
}

// Program, arguments and working folder replace whatever the caller put in options; the two
// variables are appended to the caller's environment.
RunResult ToolFolders::run(const std::filesystem::path& program,
                           std::vector<std::string> args,
                           RunOptions options) const {
  options.program = program;
  options.args = std::move(args);
  options.workDir = dir();
  options.environment.push_back("TMPDIR=" + tmp().string());
  options.environment.push_back("XDG_CACHE_HOME=" + cacheHome().string());
  return runProgram(options);
}

// Compares bare names at the top level of tmp() only. A folder that cannot be opened lists as
// empty and gives false.
bool ToolFolders::temporaryFilesLeft(
    const std::vector<std::string>& besides) const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(tmp(), ec)) {
    const std::string name = entry.path().filename().string();
    if (std::find(besides.begin(), besides.end(), name) == besides.end()) {
      return true;
    }
  }
  return false;
}

std::string readFile(const std::filesystem::path& file) {
  std::string content;
  // A non-empty result counts as failure, and any partial content is dropped, so an unreadable
  // file looks like an empty one.
  if (!tools::readFile(file, content, std::string::npos).empty()) {
    content.clear();
  }
  return content;
}

// "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but a final line feed starts no further
// line. Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Another user needs execute permission on every folder above a file to reach it, so a single
// closed one forces the shared folder. Only the path is returned; nothing is created at it.
std::filesystem::path reachableByAll(const std::filesystem::path& preferred) {
  namespace fs = std::filesystem;
  fs::path absolute = fs::absolute(preferred).lexically_normal();
  bool open = true;
  for (fs::path folder = absolute.parent_path();;
       folder = folder.parent_path()) {
    std::error_code missing;
    const fs::file_status status = fs::status(folder, missing);
    // A folder whose status cannot be read does not count as closed.
    if (!missing &&
        (status.permissions() & fs::perms::others_exec) == fs::perms::none) {
      open = false;
    }
    // The root is its own parent, so the walk has to stop here.
    if (folder == folder.root_path()) break;
  }
  if (open) return absolute;
  // Hashing the full path gives the same path the same folder again and keeps equal file names
  // from different places apart.
  const fs::path shared =
      tools::temporaryBase() /
      ("sortbench-tests-" +
       std::to_string(std::hash<std::string>{}(absolute.string())));
  fs::create_directories(shared);
  // Set explicitly because the umask applies to create_directories: 077 would leave the folder
  // closed to others.
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  return shared / absolute.filename();
}

}  // namespace sbtest
