/*
 * Runs other programs in process groups of their own and collects their output and the way they
 * ended. startProcess() makes the pipes and forks; execChild() sets up the child and execs, and
 * failures come back as an errno over a third pipe. runProcess() adds a loop that waits for output
 * and for the program's end at once, and enforces the output cap, time limit and interrupts by
 * killing the group. It reaps the program before the last read of the pipes, so output written
 * just before the end still counts. runProcesses() spreads such runs over threads that draw
 * indexes under one mutex.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "tool.h"

extern char** environ;

namespace tools {

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// How often a run's progress is reported, and how often a program is
// looked at where the system cannot say when it ends.
constexpr int kProgressMilliseconds = 200;
constexpr int kFallbackPollMilliseconds = 5;

// The environment of the new program: this one's, with request's
// variables set on top.
std::vector<std::string> environmentOf(const ProcessRequest& request) {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
  for (const std::string& set : request.environment) {
    // The prefix keeps its '=', so setting "PATH=/bin" replaces "PATH=..." but leaves "PATHS=..."
    // alone. An earlier entry of the request with the same name goes too: the last one wins.
    const std::string name = set.substr(0, set.find('=') + 1);
    std::erase_if(variables,
                  [&](const std::string& v) { return v.starts_with(name); });
    variables.push_back(set);
  }
  return variables;
}

// The null-ended array that execve() takes. The pointers lead into texts itself, which must
// outlive them and stay unchanged meanwhile.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Writes errno to report and ends the new process with 127.
[[noreturn]] void failChild(int report) {
  // Saved first, because write() may change errno.
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  // Unlike exit(), this neither runs exit handlers nor flushes stdio buffers copied from the
  // parent, whose pending output would appear twice.
  _exit(127);
}

// Sets up the new process and execs the program; never returns. On
// failure it writes its errno to report and exits with 127.
[[noreturn]] void execChild(const ProcessRequest& request, char** argv,
                            char** envp, int out, int err, int report) {
  const auto fail = [report] { failChild(report); };
  setpgid(0, 0);
  // Nothing started here outlives a tool that dies without cleaning up.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ignored signals and the signal mask survive execve(), so without these resets the program
  // would inherit this tool's settings.
  for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) {
    std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!request.folder.empty() && chdir(request.folder.c_str()) != 0) fail();
  const int devNull = open("/dev/null", O_RDWR);
  // The copies dup2() makes lack the close-on-exec flag: 0, 1 and 2 stay open in the program while
  // the pipe ends they came from close.
  if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 ||
      dup2(out >= 0 ? out : devNull, STDOUT_FILENO) < 0 ||
      dup2(err >= 0 ? err : devNull, STDERR_FILENO) < 0) {
    fail();
  }
  if (request.inChild) request.inChild();
  execve(request.program.c_str(), argv, envp);
  failChild(report);
}

// Appends what fd has to give to sink, at most cap bytes in all; returns
// false at its end or when the cap is passed (tooMuch is then set).
bool readSome(int fd, std::string& sink, size_t cap, bool& tooMuch) {
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  // Nothing to read just now is no end: the result is true with sink unchanged.
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  // With a cap of 100, 90 bytes held and 20 read, room is 10: ten are kept and tooMuch is set.
  // Reaching the cap exactly is still allowed.
  const size_t room = cap - std::min(cap, sink.size());
  sink.append(buffer, std::min(room, static_cast<size_t>(got)));
  if (static_cast<size_t>(got) > room) {
    tooMuch = true;
    return false;
  }
  return true;
}

}  // namespace

std::string findProgram(const std::string& name) {
  // Folders can carry execute permission too, hence the test for a regular file.
  const auto runnable = [](const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) {
    // Absolute, because execChild() changes to the request's folder before execve(), and a
    // relative path would then lead elsewhere.
    return runnable(name) ? fs::absolute(name).string() : "";
  }
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  // An empty entry, as in "/bin::/usr/bin", stands for the current folder.
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (runnable(candidate)) return fs::absolute(candidate).string();
  }
  return "";
}

// The kernel ties PR_SET_PDEATHSIG to the thread that forked, so the calling thread must live as
// long as the program, or the program is killed with it.
StartedProcess startProcess(const ProcessRequest& request) {
  StartedProcess started;
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  int report[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int* pair : {out, err, report}) {
      for (int i = 0; i < 2; ++i) {
        if (pair[i] >= 0) close(pair[i]);
        pair[i] = -1;
      }
    }
  };
  // The flag is set as each pipe is made, since another thread may fork at any moment; a write end
  // leaked into its program would hold back the end of this pipe.
  if ((request.captureOutput && pipe2(out, O_CLOEXEC) != 0) ||
      (request.captureErrors && pipe2(err, O_CLOEXEC) != 0) ||
      pipe2(report, O_CLOEXEC) != 0) {
    started.error = std::strerror(errno);
    closeAll();
    return started;
  }
  // Built before fork(), so that execChild() itself need not allocate: in the child, a heap lock
  // held by another thread would never be released.
  std::vector<std::string> args{request.program};
  args.insert(args.end(), request.args.begin(), request.args.end());
  std::vector<std::string> variables = environmentOf(request);
  std::vector<char*> argv = pointersTo(args);
  std::vector<char*> envp = pointersTo(variables);

  const pid_t pid = fork();
  if (pid < 0) {
    started.error = std::strerror(errno);
    closeAll();
    return started;
  }
  if (pid == 0) {
    execChild(request, argv.data(), envp.data(), out[1], err[1], report[1]);
  }
  setpgid(pid, pid);  // also here, so that it holds before the first kill
  // The read below ends only when no write end is left. The child's closes on a successful
  // execve(), giving 0 bytes; a failure sends a whole int.
  close(report[1]);
  report[1] = -1;
  for (int* pair : {out, err}) {
    if (pair[1] >= 0) close(pair[1]);
    pair[1] = -1;
  }
  int childError = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  report[0] = -1;
  if (got == sizeof childError) {
    // A child that failed to start is reaped here, as the caller gets no pid to wait for.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    started.error = std::strerror(childError);
    closeAll();
    return started;
  }
  started.pid = pid;
  started.output = out[0];
  started.errors = err[0];
  return started;
}

ProcessOutcome runProcess(const ProcessRequest& request) {
  ProcessOutcome outcome;
  const Clock::time_point start = Clock::now();
  const StartedProcess child = startProcess(request);
  if (child.pid < 0) {
    outcome.error = child.error;
    return outcome;
  }
  const pid_t pid = child.pid;
  // A pidfd says the moment the program ends, without a polling delay.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int streams[2] = {child.output, child.errors};
  std::string* sinks[2] = {&outcome.output, &outcome.errors};
  bool stopped = false;
  // The first reason wins; later calls do nothing. The loop goes on until the killed program has
  // been collected.
  const auto stop = [&](ProcessOutcome::End why) {
    if (stopped) return;
    kill(-pid, SIGKILL);
    stopped = true;
    outcome.end = why;
  };
  int status = 0;
  Clock::time_point lastProgress = start;
  for (bool ended = false; !ended;) {
    const double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();
    int wait = pidfd >= 0 ? kProgressMilliseconds : kFallbackPollMilliseconds;
    if (request.timeLimit > 0 && !stopped) {
      const double left = request.timeLimit - seconds;
      if (left <= 0) stop(ProcessOutcome::End::kTimeLimit);
      // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with waits of 0.
      wait = std::clamp(static_cast<int>(std::ceil(left * 1000)), 0, wait);
    }
    pollfd fds[3] = {
        {streams[0], POLLIN, 0}, {streams[1], POLLIN, 0}, {pidfd, POLLIN, 0}};
    // poll() skips negative descriptors and leaves their revents 0, which covers closed streams,
    // uncaptured ones and a missing pidfd.
    poll(fds, 3, wait);
    for (int i = 0; i < 2; ++i) {
      if (streams[i] < 0 || fds[i].revents == 0) continue;
      bool tooMuch = false;
      if (!readSome(streams[i], *sinks[i], request.outputCap, tooMuch)) {
        close(streams[i]);
        streams[i] = -1;
      }
      if (tooMuch) stop(ProcessOutcome::End::kTooMuchOutput);
    }
    if (pidfd < 0 || fds[2].revents != 0) {
      // Still a zombie until reaped, so its group is still its own: end
      // whatever it started, then collect it.
      siginfo_t info{};
      // With WNOHANG, 0 is also returned when nothing has ended; si_pid, zeroed above, then tells
      // the cases apart. WNOWAIT leaves the zombie in place, so the pid cannot be reused before
      // the kill.
      if (waitid(P_PID, static_cast<id_t>(pid), &info,
                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
        continue;
      }
    }
    const double now =
        std::chrono::duration<double>(Clock::now() - start).count();
    if (interrupted()) {
      stop(ProcessOutcome::End::kInterrupted);
    } else if (request.timeLimit > 0 && now >= request.timeLimit) {
      stop(ProcessOutcome::End::kTimeLimit);
    } else if (!stopped && request.progress &&
               Clock::now() - lastProgress >=
                   std::chrono::milliseconds(kProgressMilliseconds)) {
      lastProgress = Clock::now();
      request.progress(now, outcome.output);
    }
  }
  if (pidfd >= 0) close(pidfd);
  // Everything that could write to the pipes is gone: what they hold is
  // all there is.
  for (int i = 0; i < 2; ++i) {
    if (streams[i] < 0) continue;
    // An empty pipe now gives EAGAIN instead of blocking. readSome() reports that as true with
    // nothing added, which the size comparison catches.
    fcntl(streams[i], F_SETFL, O_NONBLOCK);
    bool tooMuch = false;
    for (;;) {
      const size_t before = sinks[i]->size();
      if (!readSome(streams[i], *sinks[i], request.outputCap, tooMuch) ||
          sinks[i]->size() == before) {
        break;
      }
    }
    // The program is already gone, so only the reason is recorded, in place of its exit status.
    if (tooMuch && !stopped) {
      stopped = true;
      outcome.end = ProcessOutcome::End::kTooMuchOutput;
    }
    close(streams[i]);
  }
  outcome.wallSeconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  if (!stopped) {
    if (WIFEXITED(status)) {
      outcome.end = ProcessOutcome::End::kExited;
      outcome.status = WEXITSTATUS(status);
    } else {
      outcome.end = ProcessOutcome::End::kSignal;
      outcome.signal = WTERMSIG(status);
    }
  }
  return outcome;
}

std::vector<ProcessOutcome> runProcesses(
    const std::vector<ProcessRequest>& requests, int jobs,
    const std::function<void(size_t, const ProcessOutcome&)>& finished) {
  std::vector<ProcessOutcome> outcomes(requests.size());
  std::mutex mutex;
  size_t next = 0;
  const auto work = [&] {
    for (;;) {
      size_t index = 0;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (next == requests.size()) return;
        index = next++;
      }
      ProcessOutcome outcome = runProcess(requests[index]);
      // Held while finished() runs, which keeps its calls apart; a slow one also keeps other
      // workers from taking their next request.
      const std::lock_guard<std::mutex> lock(mutex);
      outcomes[index] = std::move(outcome);
      if (finished) finished(index, outcomes[index]);
    }
  };
  std::vector<std::thread> workers;
  // At least one worker even for jobs of 0 or less, but none when there are no requests.
  const size_t count =
      std::min(requests.size(), static_cast<size_t>(std::max(1, jobs)));
  for (size_t i = 0; i < count; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return outcomes;
}

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return std::string("SIG") + (abbreviation != nullptr ? abbreviation : "?") +
         " (" + strsignal(signal) + ")";
}

}  // namespace tools
