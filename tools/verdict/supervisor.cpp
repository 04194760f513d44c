#include "supervisor.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "lines.h"
#include "monotonic_clock.h"
#include "process.h"
#include "program.h"
#include "runner_protocol.h"
#include "runner_start.h"
#include "verdict_lines.h"

namespace verdict {

namespace {

using namespace runner_protocol;

using tools::endRunner;

// A runner that closed its replies is waited for this long to end before
// it is ended; what it still writes after its end, this long.
constexpr double kEndWait = 60;
constexpr double kDrainWait = 5;

constexpr int kSignalStatus = tools::kSandboxSignalStatus;

}  // namespace
std::string ChildEnd::text() const {
  std::string text;
  switch (kind) {
    case Kind::kExited:
      text = "exit status " + std::to_string(status);
      break;
    case Kind::kSignal:
      text = "killed by " + tools::signalName(signal);
      break;
    case Kind::kPastEnd:
      text = "it touched the page after the array";
      break;
    case Kind::kTimeLimit:
      text = "stopped at the time limit";
      break;
    case Kind::kJunk:
      text = "its process wrote on the verdict's replies what was no reply";
      break;
    case Kind::kPipesClosed:
      text = "it closed the pipes on which the verdict sends and receives";
      break;
    case Kind::kLimit:
      text = protocol::stoppedText(limit, amount);
      break;
    case Kind::kFlood:
      text = "stopped when its output passed " + bytesText(kMostOutput);
      break;
  }
  if (sanitizerReport) text += ", after a sanitizer's report (above)";
  return text;
}

std::string limitAmount(protocol::Limit limit,
                        const tools::SandboxLimits& limits) {
  switch (limit) {
    case protocol::Limit::kMemory:
      return limits.memory > 0 ? tools::limitSizeText(limits.memory) : "";
    case protocol::Limit::kProcesses:
      return std::to_string(limits.processes);
    case protocol::Limit::kProcessorTime:
      return std::to_string(limits.cpuSeconds) + " s";
    case protocol::Limit::kFileSize:
      return tools::limitSizeText(limits.fileSize);
  }
  return "";
}

Supervisor::Supervisor(const Launch& launch)
    : sandbox_(launch.sandbox), limits_(launch.limits) {
  if (launch.seconds > 0) {
    deadline_ = monotonic_clock::seconds() + launch.seconds;
    grace_ = std::max(kLeastGrace, kGraceShare * launch.seconds);
  }
  logs_ = tools::makeRunnerLogs();
  const int memory = memfd_create("sortbench-progress", MFD_CLOEXEC);
  if (memory < 0 || ftruncate(memory, sizeof(Progress)) != 0) {
    throw tools::runnerStartFailure(std::strerror(errno));
  }
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                      MAP_SHARED, memory, 0);
  if (shared == MAP_FAILED)
    throw tools::runnerStartFailure(std::strerror(errno));
  progress_ = new (shared) Progress;
  int requests[2];
  int replies[2];
  int output[2];
  int errors[2];
  for (int* ends : {requests, replies, output, errors}) {
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw tools::runnerStartFailure(std::strerror(errno));
    }
  }
  tools::RunnerStart start;
  start.runner = launch.runner;
  start.sandbox = sandbox_;
  start.logs = logs_;
  start.limits = launch.limits;
  const tools::RunnerEnds ends{output[1], errors[1], requests[0], replies[1],
                               memory};
  tools::StartedRunner started;
  try {
    started = tools::startRunner(start, ends, errors[0]);
  } catch (...) {
    // No destructor runs after a constructor that throws.
    for (const int fd : {requests[1], replies[0], output[0], errors[0]}) {
      close(fd);
    }
    tools::removeRunnerLogs(logs_);
    logs_.clear();
    throw;
  }
  child_ = started.process;
  space_ = started.space;
  first_ = started.first;
  status_ = started.status;
  watcher_ = started.watcher;
  requests_ = requests[1];
  // Written as far as the pipe takes, while the replies are read: a
  // request never waits for a runner that waits for its replies to be read.
  fcntl(requests_, F_SETFL, fcntl(requests_, F_GETFL) | O_NONBLOCK);
  replies_ = replies[0];
  output_ = output[0];
  errors_ = errors[0];
  identify();
}

void Supervisor::identify() {
  std::vector<char> request;
  const RequestHeader header{kIdentityRequest, 0, 0};
  const char* bytes = reinterpret_cast<const char*>(&header);
  request.insert(request.end(), bytes, bytes + sizeof header);
  requestSent_ = monotonic_clock::seconds();
  std::optional<ChildEnd> end = send(request);
  IdentityHeader identity;
  if (!end) end = receive(&identity, sizeof identity);
  if (end) {
    // The runner ended before its first sort (a constructor of the body's
    // that ends the program): every request meets that end.
    startEnd_ = end;
    return;
  }
  reference_ = identity.reference != 0;
  nonComparison_ = identity.nonComparison != 0;
}

Supervisor::~Supervisor() {
  if (child_ > 0) {
    endRunner(child_, !sandbox_, space_);
    waitpid(child_, nullptr, 0);
  }
  tools::forgetRunner();
  for (const int fd :
       {requests_, replies_, output_, errors_, status_, watcher_, space_}) {
    if (fd >= 0) close(fd);
  }
  munmap(progress_, sizeof(Progress));
  removeLogs();
}

void Supervisor::removeLogs() {
  tools::removeRunnerLogs(logs_);
  logs_.clear();
}

bool Supervisor::readLogs() {
  bool any = false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(logs_, error)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      any = true;
      program::put(stderr, protocol::sanitizerLine(line));
      program::endLine(stderr);
    }
    std::filesystem::remove(entry.path(), error);
  }
  return any;
}

void Supervisor::relay(int fd, LineCutter& pending, bool errors) {
  char bytes[65536];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  // At the end of the stream, a last line without its line feed too.
  const bool end = got == 0 || (got < 0 && errno != EINTR);
  std::vector<std::string> lines;
  if (got > 0) pending.take({bytes, static_cast<size_t>(got)}, lines);
  if (end) pending.finish(lines);
  // Both of the body's streams reach the verdict's standard error: its
  // standard output holds the verdict's own lines alone.
  for (const std::string& line : lines) {
    program::put(stderr, protocol::bodyLine(line));
    program::endLine(stderr);
  }
  if (end) {
    close(fd);
    (errors ? errors_ : output_) = -1;
  }
  if (!flooded_ && child_ > 0 &&
      pendingOutput_.total() + pendingErrors_.total() > kMostOutput) {
    flooded_ = true;
    endRunner(child_, !sandbox_, space_);
  }
}

bool Supervisor::atProcessLimit(bool now) {
  if (!sandbox_ || limits_.processes <= 0 || first_ <= 0 || space_ < 0) {
    return false;
  }
  const double time = monotonic_clock::seconds();
  if (!now && time < counted_ + kProcessWatch) return false;
  counted_ = time;
  return tools::sandboxTasks(first_) >= limits_.processes;
}

bool Supervisor::atMemoryLimit() {
  if (!tools::watchesResidentMemory(limits_)) return false;
  const pid_t root = sandbox_ ? first_ : child_;
  if (root <= 0) return false;
  const double time = monotonic_clock::seconds();
  if (time < measured_ + kMemoryWatch) return false;
  measured_ = time;
  return tools::sandboxResident(root) > limits_.memory;
}

Supervisor::Turn Supervisor::turn(std::span<const char> out, size_t& written) {
  const bool writing = written < out.size();
  if (!memoryLimited_ && child_ > 0 && atMemoryLimit()) {
    memoryLimited_ = true;
    endRunner(child_, !sandbox_, space_);
    return Turn::kEnded;
  }
  if (!processLimited_ && child_ > 0 && atProcessLimit(false)) {
    processLimited_ = true;
    endRunner(child_, !sandbox_, space_);
    return Turn::kEnded;
  }
  // The runner's process too: bubblewrap or the runner may end while a
  // process they left holds the pipes open.
  pollfd fds[5] = {{replies_, POLLIN, 0},
                   {output_, POLLIN, 0},
                   {errors_, POLLIN, 0},
                   {writing ? requests_ : -1, POLLOUT, 0},
                   {watcher_, POLLIN, 0}};
  int timeout = -1;
  if (deadline_ > 0) {
    // A request sent just before the limit has its grace to finish.
    double left =
        std::max(deadline_, requestSent_ + grace_) - monotonic_clock::seconds();
    if (left <= 0) {
      // Then the child is watched for a grace more: one that goes on to
      // its next input is stopped as soon as it does, by the limit; one
      // that stays at the same input all that while did not finish it.
      if (watchedSince_ == 0) {
        watchedSince_ = monotonic_clock::seconds();
        watchedIndex_ = progress_->index;
      }
      if (progress_->index != watchedIndex_) {
        moving_ = true;
        return Turn::kTimeUp;
      }
      left = watchedSince_ + grace_ - monotonic_clock::seconds();
      if (left <= 0) return Turn::kTimeUp;
      left = std::min(left, 0.01);  // looked at again soon
    }
    timeout = static_cast<int>(left * 1000) + 1;
  }
  if (sandbox_ && limits_.processes > 0) {
    const int watch = static_cast<int>(kProcessWatch * 1000);
    timeout = timeout < 0 ? watch : std::min(timeout, watch);
  }
  if (tools::watchesResidentMemory(limits_)) {
    const int watch = static_cast<int>(kMemoryWatch * 1000);
    timeout = timeout < 0 ? watch : std::min(timeout, watch);
  }
  const int ready = poll(fds, 5, timeout);
  if (ready <= 0) return Turn::kGoing;  // interrupted, or the deadline
  if (fds[1].revents != 0 && output_ >= 0) {
    relay(output_, pendingOutput_, false);
  }
  if (fds[2].revents != 0 && errors_ >= 0) {
    relay(errors_, pendingErrors_, true);
  }
  if (fds[0].revents != 0) {
    char bytes[65536];
    const ssize_t got = read(replies_, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      return Turn::kEnded;
    }
    if (got > 0) inbox_.insert(inbox_.end(), bytes, bytes + got);
  }
  // Ended, once its last replies are taken in.
  if (fds[4].revents != 0 && fds[0].revents == 0) return Turn::kEnded;
  if (writing && fds[3].revents != 0) {
    if ((fds[3].revents & (POLLERR | POLLHUP)) != 0) return Turn::kEnded;
    const ssize_t wrote =
        write(requests_, out.data() + written, out.size() - written);
    if (wrote > 0) written += static_cast<size_t>(wrote);
    if (wrote < 0 && errno != EINTR && errno != EAGAIN) return Turn::kEnded;
  }
  return Turn::kGoing;
}

std::optional<ChildEnd> Supervisor::send(std::span<const char> request) {
  size_t written = 0;
  while (written < request.size()) {
    const Turn turned = turn(request, written);
    if (turned != Turn::kGoing) return ended(turned == Turn::kTimeUp);
  }
  return std::nullopt;
}

std::optional<ChildEnd> Supervisor::receive(void* into, size_t size) {
  if (size == 0)
    return std::nullopt;  // an empty array's values: nothing to wait for
  size_t none = 0;
  while (inbox_.size() - taken_ < size) {
    const Turn turned = turn({}, none);
    if (turned != Turn::kGoing) return ended(turned == Turn::kTimeUp);
  }
  std::memcpy(into, inbox_.data() + taken_, size);
  taken_ += size;
  if (taken_ == inbox_.size()) {
    inbox_.clear();
    taken_ = 0;
  }
  return std::nullopt;
}

void Supervisor::drain() {
  const double until = monotonic_clock::seconds() + kDrainWait;
  while (output_ >= 0 || errors_ >= 0) {
    const double left = until - monotonic_clock::seconds();
    if (left <= 0) break;  // a process the runner left keeps them open
    pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0 && output_ >= 0) {
      relay(output_, pendingOutput_, false);
    }
    if (fds[1].revents != 0 && errors_ >= 0) {
      relay(errors_, pendingErrors_, true);
    }
  }
}

ChildEnd Supervisor::ended(bool timeLimit) {
  ChildEnd end;
  // Counted before the sandbox ends: a body that forks without bound
  // meets the time limit in its failed forks.
  if (!processLimited_ && atProcessLimit(true)) processLimited_ = true;
  if (timeLimit) endRunner(child_, !sandbox_, space_);
  int status = 0;
  // A runner that closed its pipes but goes on is ended after a while.
  const double until = monotonic_clock::seconds() + kEndWait;
  for (;;) {
    const pid_t waited = waitpid(child_, &status, WNOHANG);
    if (waited == child_ || (waited < 0 && errno != EINTR)) break;
    if (monotonic_clock::seconds() > until) {
      endRunner(child_, !sandbox_, space_);
      while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(2000);
  }
  // Whatever the runner left behind ends with it (the namespace; without
  // the sandbox, the group, still there while one of it is).
  endRunner(sandbox_ ? 0 : child_, !sandbox_, space_);
  child_ = -1;
  first_ = -1;  // its number may be another process's from now on
  tools::forgetRunner();
  drain();
  end.index = static_cast<size_t>(progress_->index);
  end.sanitizerReport = readLogs();
  // The runner's own record of how the process that served the requests
  // ended, where there is one: through the sandbox, bubblewrap ends with
  // 128 and the signal's number for a signal, as for an exit status of
  // that number. Without the record (its keeper was ended), such a status
  // is taken for the signal.
  if (progress_->ended != 0) status = progress_->waitStatus;
  const bool signalled = sandbox_ && progress_->ended == 0 &&
                         WIFEXITED(status) &&
                         WEXITSTATUS(status) > kSignalStatus &&
                         WEXITSTATUS(status) < kSignalStatus + NSIG;
  const int signal = signalled             ? WEXITSTATUS(status) - kSignalStatus
                     : WIFSIGNALED(status) ? WTERMSIG(status)
                                           : 0;
  // The processor-time limit ends a process with SIGXCPU, or, where it
  // caught that, with SIGKILL once its hard limit is reached too.
  const bool processorTime =
      limits_.cpuSeconds > 0 &&
      (signal == SIGXCPU || (signal == SIGKILL && progress_->ended != 0 &&
                             progress_->cpuSeconds >= limits_.cpuSeconds));
  const bool fileSize = limits_.fileSize > 0 && signal == SIGXFSZ;
  const auto stoppedBy = [&](protocol::Limit limit) {
    end.kind = ChildEnd::Kind::kLimit;
    end.limit = limit;
    end.amount = limitAmount(limit, limits_);
  };
  // A limit the watch saw passed comes first: the end it caused (a kill
  // at the time limit, say) is its doing.
  if (processLimited_) {
    stoppedBy(protocol::Limit::kProcesses);
  } else if (memoryLimited_ ||
             (!timeLimit && !flooded_ && progress_->pipesClosed == 0 &&
              progress_->pastEnd == 0 && progress_->outOfMemory != 0)) {
    stoppedBy(protocol::Limit::kMemory);
  } else if (timeLimit) {
    end.kind = ChildEnd::Kind::kTimeLimit;
    end.moving = moving_;
  } else if (flooded_) {
    end.kind = ChildEnd::Kind::kFlood;
  } else if (progress_->pipesClosed != 0) {
    end.kind = ChildEnd::Kind::kPipesClosed;
  } else if (progress_->pastEnd != 0) {
    end.kind = ChildEnd::Kind::kPastEnd;
  } else if (processorTime) {
    stoppedBy(protocol::Limit::kProcessorTime);
  } else if (fileSize) {
    stoppedBy(protocol::Limit::kFileSize);
  } else if (signalled) {
    end.kind = ChildEnd::Kind::kSignal;
    end.signal = WEXITSTATUS(status) - kSignalStatus;
  } else if (WIFSIGNALED(status)) {
    end.kind = ChildEnd::Kind::kSignal;
    end.signal = WTERMSIG(status);
  } else {
    end.kind = ChildEnd::Kind::kExited;
    end.status = WEXITSTATUS(status);
  }
  return end;
}

ChildEnd Supervisor::junk(size_t index) {
  endRunner(child_, !sandbox_, space_);
  ChildEnd end = ended(false);
  end.kind = ChildEnd::Kind::kJunk;
  end.index = index;
  return end;
}

namespace {

// Appends the bytes of value to a request.
template <typename T>
void append(std::vector<char>& request, const T& value) {
  const char* bytes = reinterpret_cast<const char*>(&value);
  request.insert(request.end(), bytes, bytes + sizeof value);
}

void appendValues(std::vector<char>& request, std::span<const int32_t> values) {
  const char* bytes = reinterpret_cast<const char*>(values.data());
  request.insert(request.end(), bytes, bytes + values.size_bytes());
}

}  // namespace

tools::Expected<std::vector<Sorted>, ChildEnd> Supervisor::sort(
    const std::vector<std::span<const int32_t>>& inputs, bool draw) {
  if (startEnd_) return tools::Unexpected{*startEnd_};
  if (child_ <= 0) return tools::Unexpected{ChildEnd{}};
  std::vector<char> request;
  append(request, RequestHeader{kSortRequest, draw ? kDrawAfter : 0U,
                                static_cast<int64_t>(inputs.size())});
  for (const std::span<const int32_t> input : inputs) {
    append(request, static_cast<int64_t>(input.size()));
    appendValues(request, input);
  }
  progress_->index = 0;
  requestSent_ = monotonic_clock::seconds();
  if (auto end = send(request)) return tools::Unexpected{*end};
  std::vector<Sorted> sorted;
  for (const std::span<const int32_t> input : inputs) {
    SortedHeader header;
    if (auto end = receive(&header, sizeof header)) {
      return tools::Unexpected{*end};
    }
    const auto n = static_cast<size_t>(header.n);
    if (n != input.size()) return tools::Unexpected{junk(sorted.size())};
    Sorted one;
    one.compares = header.compares;
    one.swaps = header.swaps;
    one.copies = header.copies;
    one.tallies = {header.talliedCompares, header.talliedSwaps,
                   header.talliedCopies, header.informative};
    one.seconds = header.seconds;
    one.draw = header.draw;
    one.moved = header.moved;
    one.movedAt = header.movedAt;
    one.traits = traitsOf(header);
    one.result.resize(n);
    if (auto end = receive(one.result.data(), n * sizeof(int32_t))) {
      return tools::Unexpected{*end};
    }
    sorted.push_back(std::move(one));
  }
  return sorted;
}

tools::Expected<Sorted, ChildEnd> Supervisor::sort(
    std::span<const int32_t> input, bool draw) {
  auto sorted = sort(std::vector<std::span<const int32_t>>{input}, draw);
  if (!sorted) return tools::Unexpected{sorted.error()};
  return std::move(sorted->front());
}

tools::Expected<AdversaryRun, ChildEnd> Supervisor::adversary(
    std::span<const int32_t> start) {
  if (startEnd_) return tools::Unexpected{*startEnd_};
  if (child_ <= 0) return tools::Unexpected{ChildEnd{}};
  std::vector<char> request;
  append(request, RequestHeader{kAdversaryRequest, 0, 0});
  append(request, static_cast<int64_t>(start.size()));
  appendValues(request, start);
  progress_->index = 0;
  requestSent_ = monotonic_clock::seconds();
  if (auto end = send(request)) return tools::Unexpected{*end};
  AdversaryHeader header;
  if (auto end = receive(&header, sizeof header)) {
    return tools::Unexpected{*end};
  }
  if (header.n != static_cast<int64_t>(start.size())) {
    return tools::Unexpected{junk(0)};
  }
  AdversaryRun run;
  run.strayed = header.strayed != 0;
  run.permutation = header.permutation != 0;
  run.inOrder = header.inOrder != 0;
  run.input.resize(static_cast<size_t>(header.n));
  if (auto end =
          receive(run.input.data(), run.input.size() * sizeof(int32_t))) {
    return tools::Unexpected{*end};
  }
  return run;
}

std::optional<ChildEnd> Supervisor::finish() {
  if (startEnd_) return startEnd_;
  if (child_ <= 0) return std::nullopt;
  close(requests_);
  requests_ = -1;
  // The child ends at the end of its requests: what it still writes, and
  // then its end, as the replies close.
  char none = 0;
  std::optional<ChildEnd> end = receive(&none, 1);
  if (end && end->kind == ChildEnd::Kind::kExited && end->status == 0 &&
      !end->sanitizerReport) {
    return std::nullopt;
  }
  return end;
}

}  // namespace verdict
