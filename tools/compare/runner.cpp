/*
 * Runs a program in a child process and collects what it leaves behind. runInFolder() forks; the
 * child goes through execChild() and never comes back, while the parent loops: wait, reap, then
 * look for an interrupt, the time limit and progress, in that order. The two meet in the run's
 * folder, where the child's output goes to files that the parent reads back during the run and
 * after it.
 */
#include "runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "tool_support.h"

namespace compare {

namespace {

using Clock = std::chrono::steady_clock;

// How often a run's progress is reported.
constexpr int kProgressMilliseconds = 200;

// Sets up the child's working directory and outputs, then execs; never
// returns.
[[noreturn]] void execChild(const RunRequest& request) {
  const std::filesystem::path& folder = request.folder;
  // The folder is entered first, so the relative names below land where the parent looks for them;
  // a relative request.program is looked up from there too.
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 ||
      dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
    _exit(126);
  }
  // The run gets the usual disposition of the signals this tool ignores or
  // catches (exec resets caught ones, not ignored ones).
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  std::vector<std::string> args{request.program};
  args.insert(args.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  // The pointers are taken once args is complete, since a later insertion could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(request.program.c_str(), argv.data());
  // Reached only when execv() fails; runInFolder() turns 127 into kNotStarted.
  _exit(127);
}

std::string fileIn(const std::filesystem::path& folder, const char* name) {
  std::string content;
  if (!growth::readFileContent((folder / name).string(), content).empty()) {
    content.clear();
  }
  return content;
}

}  // namespace

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return std::string("SIG") + (abbreviation ? abbreviation : "?") + " (" +
         strsignal(signal) + ")";
}

RunOutcome runInFolder(const RunRequest& request) {
  RunOutcome outcome;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  if (pid == 0) execChild(request);

  // A pidfd tells the moment the child ends, without a polling delay.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool killed = false;
  int status = 0;
  for (;;) {
    const double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();
    int wait = kProgressMilliseconds;
    if (request.timeLimit > 0) {
      const double left = request.timeLimit - seconds;
      // The cast drops a fraction of a millisecond and the 1 makes up for it, so the wait does not
      // end just short of the limit: 0.0504 s left gives 50 + 1 = 51 ms. Past the limit the result
      // is 0, as poll() takes a negative wait as endless.
      wait = std::max(0, std::min(wait, static_cast<int>(left * 1000) + 1));
    }
    if (pidfd >= 0) {
      pollfd ready{pidfd, POLLIN, 0};
      poll(&ready, 1, wait);
    } else {
      usleep(1000);  // no pidfd: look again in a millisecond
    }
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    // Reaping comes before the checks below, so a run that has ended by itself is not reported as
    // stopped.
    if (ended == pid) break;
    if (!killed && growth::interrupted()) {
      kill(pid, SIGKILL);
      killed = true;
      outcome.end = RunOutcome::End::kInterrupted;
    } else if (!killed && request.timeLimit > 0 &&
               seconds >= request.timeLimit) {
      kill(pid, SIGKILL);
      killed = true;
      outcome.end = RunOutcome::End::kTimeLimit;
    } else if (!killed && request.progress) {
      request.progress(seconds, fileIn(request.folder, "console.txt"));
    }
  }
  if (pidfd >= 0) close(pidfd);
  outcome.wallSeconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  // A killed run keeps the reason set beside kill(); its wait status would only show SIGKILL.
  if (!killed) {
    if (WIFEXITED(status)) {
      outcome.end = RunOutcome::End::kExited;
      outcome.status = WEXITSTATUS(status);
    } else {
      outcome.end = RunOutcome::End::kSignal;
      outcome.signal = WTERMSIG(status);
    }
  }
  if (outcome.end == RunOutcome::End::kExited && outcome.status == 127) {
    outcome.end = RunOutcome::End::kNotStarted;
    outcome.error = "it could not be started";
  }
  outcome.output = fileIn(request.folder, "console.txt");
  outcome.errors = fileIn(request.folder, "stderr.txt");
  outcome.data = fileIn(request.folder, "data.csv");
  return outcome;
}

}  // namespace compare
