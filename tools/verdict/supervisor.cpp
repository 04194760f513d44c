#include "supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "lines.h"
#include "monotonic_clock.h"
#include "process.h"
#include "program.h"
#include "verdict_lines.h"

namespace verdict {

// What the child says of itself where the verdict can read it after the
// child is gone: the input of the request it is at, and whether it touched
// the guard page. In memory shared with the verdict.
struct Supervisor::Progress {
  volatile int64_t index = 0;
  volatile int32_t pastEnd = 0;
  volatile int32_t pipesClosed = 0;
};

namespace {

// The requests, and their flag.
constexpr uint32_t kSortRequest = 1;
constexpr uint32_t kAdversaryRequest = 2;
constexpr uint32_t kDrawAfter = 1;

// The exit status of a child that touched the guard page, and of one whose
// body closed its pipes to the verdict.
constexpr int kPastEndStatus = 3;
constexpr int kPipesClosedStatus = 4;

// Ends the child at once, at the input it is at, when the body closed
// (or replaced) the pipes it serves the verdict on: what it would still
// sort could never be told.
void checkPipes(int requests, int replies, volatile int32_t* closed) {
  struct stat in {};
  struct stat out {};
  if (fstat(requests, &in) != 0 || fstat(replies, &out) != 0 ||
      !S_ISFIFO(in.st_mode) || !S_ISFIFO(out.st_mode)) {
    *closed = 1;
    _exit(kPipesClosedStatus);
  }
}

struct RequestHeader {
  uint32_t kind = 0;
  uint32_t flags = 0;
  int64_t count = 0;  // arrays that follow, each its length and values
};

// What one sort did, before its result (n values).
struct SortedHeader {
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  int64_t talliedCompares = 0;
  int64_t talliedSwaps = 0;
  int64_t talliedCopies = 0;
  int64_t informative = 0;
  double seconds = 0;
  int32_t draw = 0;
  int32_t moved = 0;
  int64_t movedAt = -1;
  int64_t n = 0;
};

// What a run under the adversary did, before its input (n values).
struct AdversaryHeader {
  int64_t n = 0;
  int32_t strayed = 0;
  int32_t permutation = 0;
  int32_t inOrder = 0;
  int32_t unused = 0;
};

// Writes all of bytes to fd; false when it cannot (the reader is gone).
bool writeAll(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t wrote = write(fd, at, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// A pipe read through a buffer: the child takes its requests in a few
// large reads, not two per array.
class BufferedReader {
 public:
  explicit BufferedReader(int fd) : fd_(fd) {}
  // Takes exactly size bytes; false at the pipe's end.
  bool take(void* into, size_t size) {
    char* at = static_cast<char*>(into);
    while (size > 0) {
      if (next_ == filled_) {
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        next_ = 0;
        filled_ = static_cast<size_t>(got);
      }
      const size_t part = std::min(size, filled_ - next_);
      std::memcpy(at, buffer_.data() + next_, part);
      next_ += part;
      at += part;
      size -= part;
    }
    return true;
  }

 private:
  int fd_;
  std::vector<char> buffer_ = std::vector<char>(size_t{1} << 16);
  size_t next_ = 0;
  size_t filled_ = 0;
};

// Replies gathered and written a request at a time, or whenever they
// reach a size.
class BufferedWriter {
 public:
  explicit BufferedWriter(int fd) : fd_(fd) {}
  bool put(const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    buffer_.insert(buffer_.end(), at, at + size);
    return buffer_.size() < kFlushAt || flush();
  }
  bool flush() {
    const bool wrote = writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return wrote;
  }

 private:
  static constexpr size_t kFlushAt = size_t{1} << 18;
  int fd_;
  std::vector<char> buffer_;
};

// The child's side: what it needs in its signal handler.
WorkArray* childWork = nullptr;
volatile int32_t* childPastEnd = nullptr;

#ifndef __SANITIZE_ADDRESS__
// A fault on the guard page is said in the shared memory, and the child
// ends with kPastEndStatus; any other fault ends it as it would have.
// (AddressSanitizer watches the arrays itself, with its own handler.)
void onFault(int signal, siginfo_t* info, void* /*context*/) {
  if (childWork != nullptr && childWork->guards(info->si_addr)) {
    *childPastEnd = 1;
    _exit(kPastEndStatus);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}
#endif

// The child: serves the verdict's requests on requests, replying on
// replies, until the verdict closes its end; then it ends as a program
// does, with exit().
[[noreturn]] void serve(int requests, int replies, volatile int64_t* index,
                        volatile int32_t* pipesClosed) {
  // The sweep's data come from the unseeded rand(), which the C standard
  // defines as seeded with 1: the body meets it as the harness's would.
  std::srand(1);
  WorkArray work;
  childWork = &work;
#ifndef __SANITIZE_ADDRESS__
  static char alternate[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
#endif
  std::vector<int32_t> values;
  BufferedReader in(requests);
  BufferedWriter out(replies);
  for (;;) {
    RequestHeader request;
    if (!in.take(&request, sizeof request)) std::exit(0);
    if (request.kind == kAdversaryRequest) {
      int64_t N = 0;
      if (!in.take(&N, sizeof N)) std::exit(0);
      values.resize(static_cast<size_t>(N));
      if (!in.take(values.data(), values.size() * sizeof(int32_t))) {
        std::exit(0);
      }
      *index = 0;
      const AdversaryRun run = runAdversary(values);
      checkPipes(requests, replies, pipesClosed);
      AdversaryHeader header;
      header.n = static_cast<int64_t>(run.input.size());
      header.strayed = run.strayed ? 1 : 0;
      header.permutation = run.permutation ? 1 : 0;
      header.inOrder = run.inOrder ? 1 : 0;
      if (!out.put(&header, sizeof header) ||
          !out.put(run.input.data(), run.input.size() * sizeof(int32_t)) ||
          !out.flush()) {
        std::exit(0);
      }
      continue;
    }
    for (int64_t k = 0; k < request.count; ++k) {
      int64_t n = 0;
      if (!in.take(&n, sizeof n)) std::exit(0);
      values.resize(static_cast<size_t>(n));
      if (!in.take(values.data(), values.size() * sizeof(int32_t))) {
        std::exit(0);
      }
      *index = k;
      const Sorted sorted = sortWatched(work, values);
      checkPipes(requests, replies, pipesClosed);
      SortedHeader header;
      header.compares = sorted.compares;
      header.swaps = sorted.swaps;
      header.copies = sorted.copies;
      header.talliedCompares = sorted.tallies.compares;
      header.talliedSwaps = sorted.tallies.swaps;
      header.talliedCopies = sorted.tallies.copies;
      header.informative = sorted.tallies.informative;
      header.seconds = sorted.seconds;
      header.draw = (request.flags & kDrawAfter) != 0 ? std::rand() : 0;
      header.moved = sorted.moved;
      header.movedAt = sorted.movedAt;
      header.n = n;
      if (!out.put(&header, sizeof header) ||
          !out.put(sorted.result.data(),
                   sorted.result.size() * sizeof(int32_t))) {
        std::exit(0);
      }
    }
    if (!out.flush()) std::exit(0);
  }
}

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
    case Kind::kFlood:
      text = "stopped when its output passed " + bytesText(kMostOutput);
      break;
  }
  if (sanitizerReport) text += ", after a sanitizer's report (above)";
  return text;
}

Supervisor::Supervisor(double seconds) {
  if (seconds > 0) {
    deadline_ = monotonic_clock::seconds() + seconds;
    grace_ = std::max(kLeastGrace, kGraceShare * seconds);
  }
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    throw std::runtime_error(std::string("cannot start the body's process: ") +
                             std::strerror(errno));
  }
  progress_ = new (shared) Progress;
  int requests[2];
  int replies[2];
  int output[2];
  int errors[2];
  if (pipe(requests) != 0 || pipe(replies) != 0 || pipe(output) != 0 ||
      pipe(errors) != 0) {
    throw std::runtime_error(std::string("cannot start the body's process: ") +
                             std::strerror(errno));
  }
  // What this process has written goes out before the child can write.
  std::fflush(stdout);
  std::fflush(stderr);
  child_ = fork();
  if (child_ < 0) {
    throw std::runtime_error(std::string("cannot start the body's process: ") +
                             std::strerror(errno));
  }
  if (child_ == 0) {
    dup2(output[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    for (const int fd : {requests[1], replies[0], output[0], output[1],
                         errors[0], errors[1]}) {
      close(fd);
    }
    // The body's lines reach the verdict as it writes them.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    childPastEnd = &progress_->pastEnd;
    serve(requests[0], replies[1], &progress_->index, &progress_->pipesClosed);
  }
  for (const int fd : {requests[0], replies[1], output[1], errors[1]}) {
    close(fd);
  }
  requests_ = requests[1];
  // Written as far as the pipe takes, while the replies are read: a
  // request never waits for a child that waits for its replies to be read.
  fcntl(requests_, F_SETFL, fcntl(requests_, F_GETFL) | O_NONBLOCK);
  replies_ = replies[0];
  output_ = output[0];
  errors_ = errors[0];
}

Supervisor::~Supervisor() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  for (const int fd : {requests_, replies_, output_, errors_}) {
    if (fd >= 0) close(fd);
  }
  munmap(progress_, sizeof(Progress));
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
    if (errors && (line.find("Sanitizer") != std::string::npos ||
                   line.find("runtime error: ") != std::string::npos)) {
      sanitizerReport_ = true;
    }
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
    kill(child_, SIGKILL);
  }
}

Supervisor::Turn Supervisor::turn(std::span<const char> out, size_t& written) {
  const bool writing = written < out.size();
  pollfd fds[4] = {{replies_, POLLIN, 0},
                   {output_, POLLIN, 0},
                   {errors_, POLLIN, 0},
                   {writing ? requests_ : -1, POLLOUT, 0}};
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
  const int ready = poll(fds, 4, timeout);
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
  while (output_ >= 0 || errors_ >= 0) {
    pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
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
  if (timeLimit) kill(child_, SIGKILL);
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  drain();
  end.index = static_cast<size_t>(progress_->index);
  end.sanitizerReport = sanitizerReport_;
  if (timeLimit) {
    end.kind = ChildEnd::Kind::kTimeLimit;
    end.moving = moving_;
  } else if (flooded_) {
    end.kind = ChildEnd::Kind::kFlood;
  } else if (progress_->pipesClosed != 0) {
    end.kind = ChildEnd::Kind::kPipesClosed;
  } else if (progress_->pastEnd != 0) {
    end.kind = ChildEnd::Kind::kPastEnd;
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
  kill(child_, SIGKILL);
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
  if (child_ <= 0) return std::nullopt;
  close(requests_);
  requests_ = -1;
  // The child ends at the end of its requests: what it still writes, and
  // then its end, as the replies close.
  char none = 0;
  const std::optional<ChildEnd> end = receive(&none, 1);
  // The sanitizers are built not to recover: a report ends the child
  // with a status other than 0. A child that ends with 0 passed, whatever
  // words its output held.
  if (end && end->kind == ChildEnd::Kind::kExited && end->status == 0) {
    return std::nullopt;
  }
  return end;
}

}  // namespace verdict
