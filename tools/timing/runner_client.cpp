/*
 * Runs a sort body in a separate runner process and measures it from outside. Requests and replies
 * travel on two pipes, the arrays in a shared memory mapping. ask() sends one request and waits in
 * await(), which relays the body's output meanwhile so that a full pipe cannot stall the runner; a
 * runner that dies or goes silent becomes a RunnerGone. finish() lets the runner exit and reaps
 * it, and the destructor does so by force if finish() has not. For a sandboxed runner,
 * resolution() must come before timeBatch(), or the CPU times are another process's.
 */
#include "runner_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "monotonic_clock.h"
#include "process.h"
#include "program.h"
#include "runner_protocol.h"
#include "twin_runner_protocol.h"
#include "verdict_lines.h"

namespace timing {

namespace {

using namespace twin_protocol;

// The runner is waited for this long to answer a request: far longer than
// any batch takes (a batch lasts about a thousand clock steps, or one
// sort), a bound on a body that never returns.
constexpr double kReplyWait = 600;
// A runner told to end is waited for this long before it is ended.
constexpr double kEndWait = 10;

}  // namespace

RunnerClient::RunnerClient(const std::string& path, bool sandbox,
                           const Under& under)
    : sandbox_(sandbox) {
  logs_ = tools::makeRunnerLogs();
  // Named as the verdict's runner has its shared memory named.
  const int memory = memfd_create("sortbench-progress", MFD_CLOEXEC);
  if (memory < 0 || ftruncate(memory, kSharedBytes) != 0) {
    tools::removeRunnerLogs(logs_);
    throw tools::runnerStartFailure(std::strerror(errno));
  }
  shared_ = mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                 memory, 0);
  int requests[2];
  int replies[2];
  int output[2];
  int errors[2];
  // Index 0 is the read end, 1 the write end. Close-on-exec matters most for requests[1]: a runner
  // that inherited it would hold its own request pipe open and never read its end, which is how
  // finish() tells it to exit.
  for (int* ends : {requests, replies, output, errors}) {
    if (shared_ == MAP_FAILED || pipe2(ends, O_CLOEXEC) != 0) {
      tools::removeRunnerLogs(logs_);
      throw tools::runnerStartFailure(std::strerror(errno));
    }
  }
  tools::RunnerStart start;
  start.runner = path;
  start.sandbox = sandbox;
  if (under) {
    start.under =
        under(sandbox ? std::string(runner_protocol::kSandboxLog) : logs_);
  } else {
    // The timed runner has the verdict's memory limit; under cachegrind,
    // whose own address space grows with the runner's, none.
    start.limits.memory = tools::kDefaultMemoryLimit;
  }
  start.logs = logs_;
  try {
    started_ = tools::startRunner(
        start, {output[1], errors[1], requests[0], replies[1], memory},
        errors[0]);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so what the twin holds is given
    // up here.
    for (const int fd : {requests[1], replies[0], output[0], errors[0]}) {
      close(fd);
    }
    munmap(shared_, kSharedBytes);
    tools::removeRunnerLogs(logs_);
    throw;
  }
  requests_ = requests[1];
  replies_ = replies[0];
  output_ = output[0];
  errors_ = errors[0];
  // Provisional in a sandbox, until resolution() finds the runner's own process.
  runner_ = started_.process;
}

RunnerClient::~RunnerClient() {
  // finish() sets process to -1 once it has reaped the runner, so this is for a client that never
  // got that far.
  if (started_.process > 0) {
    tools::endRunner(started_.process, !sandbox_, started_.space);
    waitpid(started_.process, nullptr, 0);
  }
  tools::forgetRunner();
  for (const int fd : {requests_, replies_, output_, errors_, started_.status,
                       started_.watcher, started_.space}) {
    if (fd >= 0) close(fd);
  }
  munmap(shared_, kSharedBytes);
  tools::removeRunnerLogs(logs_);
}

std::span<int32_t> RunnerClient::values() {
  return {
      reinterpret_cast<int32_t*>(static_cast<char*>(shared_) + kValuesOffset),
      static_cast<size_t>(kMostValues)};
}

// Does one read, which may block unless poll has just reported the stream. pending lives across
// calls because a line may be split between two reads. fd is a reference so that closing sets the
// member itself to -1, which poll then ignores.
void RunnerClient::relay(int& fd, verdict::LineCutter& pending) {
  char bytes[65536];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  std::vector<std::string> lines;
  if (got > 0) pending.take({bytes, static_cast<size_t>(got)}, lines);
  if (got <= 0) pending.finish(lines);
  // Both of the body's streams reach the twin's standard error: its
  // standard output holds the twin's own lines alone.
  for (const std::string& line : lines) {
    program::put(stderr, protocol::bodyLine(line));
    program::endLine(stderr);
  }
  if (got <= 0) {
    close(fd);
    fd = -1;
  }
  // The bound is on both streams together. process stays set, so the destructor still reaps the
  // runner after this throw, which can also come out of finish(), since that relays too.
  if (pendingOutput_.total() + pendingErrors_.total() > verdict::kMostOutput) {
    tools::endRunner(started_.process, !sandbox_, started_.space);
    throw RunnerGone("stopped when its output passed " +
                     verdict::bytesText(verdict::kMostOutput));
  }
}

bool RunnerClient::await(void* reply, size_t size, double seconds) {
  char* at = static_cast<char*>(reply);
  // One deadline covers the whole reply, however many reads it takes.
  const double until = monotonic_clock::seconds() + seconds;
  while (size > 0) {
    const double left = until - monotonic_clock::seconds();
    if (left <= 0) {
      tools::endRunner(started_.process, !sandbox_, started_.space);
      throw RunnerGone("it answered nothing for " +
                       std::to_string(static_cast<int>(seconds)) + " s");
    }
    pollfd fds[4] = {{replies_, POLLIN, 0},
                     {output_, POLLIN, 0},
                     {errors_, POLLIN, 0},
                     {started_.watcher, POLLIN, 0}};
    // The added millisecond rounds up: with 0.4 ms left the product truncates to 0, and poll would
    // return at once, again and again, until the deadline.
    const int ready = poll(fds, 4, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if (fds[1].revents != 0 && output_ >= 0) relay(output_, pendingOutput_);
    if (fds[2].revents != 0 && errors_ >= 0) relay(errors_, pendingErrors_);
    // The reply is looked at before the watcher, so one written just before the runner ended is
    // still taken.
    if (fds[0].revents != 0) {
      const ssize_t got = read(replies_, at, size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      at += got;
      size -= static_cast<size_t>(got);
    } else if (fds[3].revents != 0) {
      return false;
    }
  }
  return true;
}

// Waits for each reply before it returns, so no two requests are outstanding. When the runner has
// gone, finish() supplies the text of the exception and closes the request pipe; later requests
// then throw as well.
int64_t RunnerClient::ask(uint32_t kind, uint32_t flags, int64_t count,
                          int64_t n) {
  const TwinRequest request{kind, flags, count, n};
  const char* bytes = reinterpret_cast<const char*>(&request);
  size_t left = sizeof request;
  while (left > 0) {
    const ssize_t wrote = write(requests_, bytes, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw RunnerGone(finish());
    bytes += wrote;
    left -= static_cast<size_t>(wrote);
  }
  TwinReply reply;
  if (!await(&reply, sizeof reply, kReplyWait)) throw RunnerGone(finish());
  // The runner echoes the kind, which shows up a reply out of step. It sets ok to 0, for example,
  // when the adversary's input has not n values.
  if (reply.kind != kind || reply.ok != 1) {
    tools::endRunner(started_.process, !sandbox_, started_.space);
    throw RunnerGone("it answered what was no answer to the twin's request");
  }
  return reply.nanoseconds;
}

double RunnerClient::resolution() {
  // The answer proves that the runner is up, and so among the children read below.
  const auto nanoseconds = static_cast<double>(ask(kResolution, 0, 0, 0));
  if (sandbox_ && started_.first > 0) {
    // The runner is the first child of the sandbox's first process, which
    // bubblewrap keeps there to wait for it: the oldest of its children,
    // the first listed.
    const std::string first = std::to_string(started_.first);
    std::ifstream children("/proc/" + first + "/task/" + first + "/children");
    pid_t child = -1;
    // If the list cannot be read, runner_ stays the process that was started.
    if (children >> child) runner_ = child;
  }
  return nanoseconds;
}

int64_t RunnerClient::cpuTime() const {
  clockid_t clock;
  timespec time{};
  if (runner_ <= 0 || clock_getcpuclockid(runner_, &clock) != 0 ||
      clock_gettime(clock, &time) != 0) {
    return -1;
  }
  return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// The runner's kSort and kStore use the count and n of its last kLoad, so the load comes first. It
// sorts a private copy, so values() holds the inputs until kStore puts the results over them.
TimedBatch RunnerClient::timeBatch(int64_t count, int64_t n) {
  ask(kLoad, 0, count, n);
  TimedBatch batch;
  const int64_t ranEmpty = cpuTime();
  const int64_t reportedEmpty = ask(kSort, kNoSorts, count, n);
  const int64_t ranBefore = cpuTime();
  if (ranEmpty >= 0 && ranBefore >= 0) {
    // With CPU readings of 1,000,000 and 1,030,000 ns and 100 ns reported, outside is 29,900 ns.
    // ranBefore closes this interval and opens that of the real sorts.
    batch.outside = ranBefore - ranEmpty - reportedEmpty;
  }
  // Taken after the CPU reading, so that seen does not include it.
  const int64_t before = monotonic_clock::nanoseconds();
  batch.reported = ask(kSort, 0, count, n);
  batch.seen = monotonic_clock::nanoseconds() - before;
  const int64_t ranAfter = cpuTime();
  if (ranBefore >= 0 && ranAfter >= 0) batch.ran = ranAfter - ranBefore;
  ask(kStore, 0, count, n);
  return batch;
}

std::span<const int32_t> RunnerClient::adversary(int64_t n) {
  // The returned span is a view of shared memory: the next inputs written to values() replace it.
  ask(kAdversary, 0, 1, n);
  return values().first(static_cast<size_t>(n));
}

void RunnerClient::countSorts(int64_t count, int64_t n, bool empty) {
  ask(kCount, empty ? kEmptySorts : 0U, count, n);
}

std::string RunnerClient::endText(int status) const {
  // A signal that killed the sandboxed runner arrives as an exit status of kSandboxSignalStatus
  // plus its number, so that base plus 11 names signal 11. The base alone is a plain exit status.
  if (sandbox_ && WIFEXITED(status) &&
      WEXITSTATUS(status) > tools::kSandboxSignalStatus &&
      WEXITSTATUS(status) < tools::kSandboxSignalStatus + NSIG) {
    return "killed by " +
           tools::signalName(WEXITSTATUS(status) - tools::kSandboxSignalStatus);
  }
  if (WIFSIGNALED(status))
    return "killed by " + tools::signalName(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::string RunnerClient::finish() {
  if (started_.process <= 0) return "ended before";
  // The runner's loop exits with status 0 when it reads the end of its requests.
  if (requests_ >= 0) close(requests_);
  requests_ = -1;
  int status = 0;
  const double until = monotonic_clock::seconds() + kEndWait;
  for (;;) {
    // What it still writes, until it ends.
    pollfd fds[3] = {{output_, POLLIN, 0},
                     {errors_, POLLIN, 0},
                     {started_.watcher, POLLIN, 0}};
    const double left = until - monotonic_clock::seconds();
    if (left <= 0) {
      tools::endRunner(started_.process, !sandbox_, started_.space);
      waitpid(started_.process, &status, 0);
      break;
    }
    poll(fds, 3, static_cast<int>(left * 1000) + 1);
    // The streams are drained during the wait because a runner blocked on a full pipe could not
    // exit.
    if (fds[0].revents != 0 && output_ >= 0) relay(output_, pendingOutput_);
    if (fds[1].revents != 0 && errors_ >= 0) relay(errors_, pendingErrors_);
    if (waitpid(started_.process, &status, WNOHANG) == started_.process) {
      break;
    }
  }
  // Whatever the runner left behind ends with it.
  tools::endRunner(sandbox_ ? 0 : started_.process, !sandbox_, started_.space);
  started_.process = -1;
  tools::forgetRunner();
  // The sanitizers' reports, from their own files.
  std::error_code error;
  // Read now, since the destructor removes the folder. Given an error code, a folder that cannot
  // be opened makes an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(logs_, error)) {
    if (!entry.path().filename().string().starts_with(
            runner_protocol::kSanitizerLog)) {
      continue;
    }
    std::ifstream file(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      program::put(stderr, protocol::sanitizerLine(line));
      program::endLine(stderr);
    }
  }
  return endText(status);
}

}  // namespace timing
