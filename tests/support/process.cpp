/*
 * Runs a program in a forked child and collects its output, exit status and ending signal;
 * temporary folders and small text helpers support that. runProgram makes two pipes and forks:
 * execChild prepares the child and execs, while the parent drains both pipes in readPipes and only
 * then waits for the child. A failed set-up step shows in the parent as exit status 126, a failed
 * exec as 127. A requested signal is sent from inside the poll loop, by the callback that also
 * gives poll its timeout.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace sbtest {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "sortbench-test-XXXXXX")
          .string();
  // mkdtemp overwrites the X's in place, so pattern must be writable and holds the real name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is dropped instead of being thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Sets a resource limit of the child; ends it when that fails.
void limit(int resource, long bytes) {
  if (bytes <= 0) return;
  // Soft and hard limit are equal, so an unprivileged program cannot raise the limit again.
  const rlimit value{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(resource, &value) != 0) _exit(126);
}

// Sets up the child's descriptors, limits and user, then execs; never
// returns. outFd and errFd are the write ends of the parent's pipes.
[[noreturn]] void execChild(const RunOptions& options, int outFd, int errFd) {
  if (chdir(options.workDir.c_str()) != 0) _exit(126);
  // The copy that dup2 makes lacks the close-on-exec flag, so it stays open in the new program.
  if (dup2(errFd, STDERR_FILENO) < 0) _exit(126);
  switch (options.out) {
    case StdoutTarget::kCapture:
    case StdoutTarget::kFirstLineOnly:
      if (dup2(outFd, STDOUT_FILENO) < 0) _exit(126);
      break;
    case StdoutTarget::kDevFull: {
      // Every write to /dev/full fails with ENOSPC, as on a full disk.
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
      close(full);
      break;
    }
    case StdoutTarget::kClosed:
      close(STDOUT_FILENO);
      break;
  }
  if (outFd != STDOUT_FILENO) close(outFd);
  if (errFd != STDERR_FILENO) close(errFd);
  limit(RLIMIT_STACK, options.stackLimitBytes);
  limit(RLIMIT_FSIZE, options.fileSizeLimitBytes);
  limit(RLIMIT_AS, options.addressSpaceLimitBytes);
  if (options.asUserNobody) {
    constexpr unsigned kNobody = 65534;
    // The groups go first: after setuid the process no longer has the right to change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0) {
      _exit(126);
    }
  }
  std::vector<std::string> args{options.program.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // The pointers are taken once args is complete; adding to args later could move the strings and
  // leave argv dangling.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Set before the listed variables, so a PATH among those wins.
  if (options.emptyPath && setenv("PATH", "", 1) != 0) _exit(126);
  for (const std::string& variable : options.environment) {
    const size_t equals = variable.find('=');
    if (setenv(variable.substr(0, equals).c_str(),
               variable.substr(equals + 1).c_str(), 1) != 0) {
      _exit(126);
    }
  }
  execv(options.program.c_str(), argv.data());
  _exit(127);
}

// Reads both pipes until the child closes them. With firstLineOnly the
// standard output pipe is closed by this reader after its first line feed;
// it then reads in small pieces from a pipe of one page, so that the child
// has more to write after the close whenever its output is longer than
// that page.
void readPipes(int outFd, int errFd, bool firstLineOnly,
               const std::function<int()>& untilSignal, RunResult& result) {
  constexpr int kOnePage = 4096;
  constexpr size_t kSmallRead = 64;
  if (firstLineOnly && fcntl(outFd, F_SETPIPE_SZ, kOnePage) < 0) {
    throw std::runtime_error("cannot shrink the pipe");
  }
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    // untilSignal runs before every wait. When the timeout passes with nothing to read, the loop
    // comes round and that call sends the signal.
    if (poll(fds, 2, untilSignal()) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor, which is how a closed pipe drops out. Any event counts,
      // not just POLLIN, because the end of a pipe may be reported as POLLHUP alone.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const size_t size = i == 0 && firstLineOnly ? kSmallRead : sizeof buffer;
      const ssize_t got = read(fds[i].fd, buffer, size);
      if (got > 0) sinks[i]->append(buffer, static_cast<size_t>(got));
      const bool lineDone =
          i == 0 && firstLineOnly && result.out.find('\n') != std::string::npos;
      if (got <= 0 || lineDone) {
        // One read may go past the line: "ab\ncd" is cut to "ab\n".
        if (lineDone) result.out.resize(result.out.find('\n') + 1);
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult runProgram(const RunOptions& options) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) execChild(options, out[1], err[1]);
  // The parent's copies of the write ends must go, or its reads would never see the end of the
  // pipes.
  close(out[1]);
  close(err[1]);

  RunResult result;
  // The milliseconds until the signal is due (-1 when none is); sends it
  // when it is.
  const auto start = std::chrono::steady_clock::now();
  bool signalled = options.signal == 0;
  const auto untilSignal = [&]() -> int {
    if (signalled) return -1;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    if (waited < options.signalAfterMilliseconds) {
      return static_cast<int>(options.signalAfterMilliseconds - waited);
    }
    // The child has not been waited for yet, so pid still belongs to it even if it has ended.
    kill(pid, options.signal);
    signalled = true;
    return -1;
  };
  readPipes(out[0], err[0], options.out == StdoutTarget::kFirstLineOnly,
            untilSignal, result);
  int status = 0;
  // Waiting before the pipes are drained could hang, with the child blocked on a full pipe.
  if (waitpid(pid, &status, 0) != pid) {
    throw std::runtime_error("waitpid failed");
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a".
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace sbtest
