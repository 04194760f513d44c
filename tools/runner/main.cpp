// The runner of a sort body: the body, its primitives and this loop, and
// nothing that judges it. It serves a judge's requests on the descriptors
// of runner_protocol.h (sorts, each watched in a work array with a guard
// page after it, runs under the adversary, and traces), replying with what each
// did, until the requests end; then it ends as a program does, with
// exit(). The requests are served by a child process, whose end its
// parent keeps for the judge (an exit told from a signal). It takes no
// arguments and reads no environment of its own: it
// runs the same in every program that starts it.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "adversary.h"
#include "program_identity.h"
#include "runner_protocol.h"
#include "trace.h"
#include "watched.h"

namespace {

using namespace runner_protocol;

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

// A pipe read through a buffer: the requests come in a few large reads,
// not two per array.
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

// What the signal handler needs.
verdict::WorkArray* work = nullptr;
Progress* progress = nullptr;

#ifndef __SANITIZE_ADDRESS__
// A fault on the guard page is said in the shared memory, and the runner
// ends with kPastEndStatus; any other fault ends it as it would have.
// (AddressSanitizer watches the arrays itself, with its own handler.)
void onFault(int signal, siginfo_t* info, void* /*context*/) {
  if (work != nullptr && work->guards(info->si_addr)) {
    progress->pastEnd = 1;
    _exit(kPastEndStatus);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void catchFaults() {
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
}
#endif

// Ends the runner at once, at the input it is at, when the body closed
// (or replaced) the pipes it serves the judge on: what it would still sort
// could never be told.
void checkPipes() {
  struct stat in {};
  struct stat out {};
  if (fstat(kRequests, &in) != 0 || fstat(kReplies, &out) != 0 ||
      !S_ISFIFO(in.st_mode) || !S_ISFIFO(out.st_mode)) {
    progress->pipesClosed = 1;
    _exit(kPipesClosedStatus);
  }
}

// Runs the body against the adversary on the values sent; false when the
// judge is gone.
bool serveAdversary(BufferedReader& in, BufferedWriter& out,
                    std::vector<int32_t>& values) {
  int64_t N = 0;
  if (!in.take(&N, sizeof N) || N < 0) return false;
  values.resize(static_cast<size_t>(N));
  if (!in.take(values.data(), values.size() * sizeof(int32_t))) return false;
  progress->index = 0;
  const AdversaryRun run = runAdversary(values);
  checkPipes();
  AdversaryHeader header;
  header.n = static_cast<int64_t>(run.input.size());
  header.strayed = run.strayed ? 1 : 0;
  header.permutation = run.permutation ? 1 : 0;
  header.inOrder = run.inOrder ? 1 : 0;
  return out.put(&header, sizeof header) &&
         out.put(run.input.data(), run.input.size() * sizeof(int32_t)) &&
         out.flush();
}

// Sorts the array sent in the work array, recording every call of the
// primitives (traceSort()), and replies with the operations; false when
// the judge is gone.
bool serveTrace(BufferedReader& in, BufferedWriter& out,
                std::vector<int32_t>& values) {
  int64_t N = 0;
  if (!in.take(&N, sizeof N) || N < 0 || N > sortbench_trace::kMaxSize) {
    return false;
  }
  values.resize(static_cast<size_t>(N));
  if (!in.take(values.data(), values.size() * sizeof(int32_t))) return false;
  progress->index = 0;
  int32_t* const a = work->hold(values);
  const auto n = static_cast<int32_t>(N);
  sortbench_trace::Recorder recorder(a, n);
  traceSort(a, n, recorder);
  checkPipes();
  const std::vector<sortbench_trace::Operation>& operations =
      recorder.operations();
  TraceHeader header;
  header.n = N;
  header.count = static_cast<int64_t>(operations.size());
  if (!out.put(&header, sizeof header)) return false;
  for (const sortbench_trace::Operation& op : operations) {
    const int32_t fields[kTraceFields] = {
        static_cast<int32_t>(op.kind), op.from, op.to, op.i, op.j, op.value};
    if (!out.put(fields, sizeof fields)) return false;
  }
  return out.flush();
}

// Sorts the count arrays of a request; false when the judge is gone.
bool serveSorts(const RequestHeader& request, BufferedReader& in,
                BufferedWriter& out, std::vector<int32_t>& values) {
  for (int64_t k = 0; k < request.count; ++k) {
    int64_t n = 0;
    if (!in.take(&n, sizeof n) || n < 0) return false;
    values.resize(static_cast<size_t>(n));
    if (!in.take(values.data(), values.size() * sizeof(int32_t))) {
      return false;
    }
    progress->index = k;
    const verdict::Sorted sorted = verdict::sortWatched(*work, values);
    checkPipes();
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
    header.order = static_cast<int32_t>(sorted.traits.order);
    header.orderFirst = sorted.traits.first;
    header.orderSecond = sorted.traits.second;
    header.heapBytes = sorted.traits.heapBytes;
    header.stackBytes = sorted.traits.stackBytes;
    if (!out.put(&header, sizeof header) ||
        !out.put(sorted.result.data(),
                 sorted.result.size() * sizeof(int32_t))) {
      return false;
    }
  }
  return out.flush();
}

// A failed allocation that the body let end its program is said in the
// shared memory: the runner's memory limit, not a fault of the sort.
[[noreturn]] void onTerminate() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      progress->outOfMemory = 1;
      _exit(kMemoryStatus);
    } catch (...) {
    }
  }
  std::abort();
}

// Forks the process that serves the requests, and in this one waits for
// it and keeps its wait status in the shared memory, then ends with its
// status (128 and the signal's number for a signal): the judge tells an
// exit from a signal by the record. Returns in the served process only.
void serveInChild() {
  const pid_t served = fork();
  if (served == 0) {
    // The served process ends with its parent, whatever ends that.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    return;
  }
  if (served < 0) return;  // without fork, this one serves
  for (const int fd :
       {kRequests, kReplies, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    close(fd);
  }
  int status = 0;
  rusage usage{};
  while (wait4(served, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  progress->cpuSeconds = static_cast<int32_t>(
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000000);
  progress->waitStatus = status;
  progress->ended = 1;
  // A signal's end as a shell says it: raised here, it would meet the
  // sanitizers' own handlers and add a report of this process's.
  _exit(WIFEXITED(status)     ? WEXITSTATUS(status)
        : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                              : 1);
}

}  // namespace

int main() {
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                      MAP_SHARED, kProgress, 0);
  if (shared == MAP_FAILED) {
    std::fprintf(stderr,
                 "this program is started by a verdict on its sort body, "
                 "not by hand\n");
    return 1;
  }
  close(kProgress);
  progress = static_cast<Progress*>(shared);
  serveInChild();
  std::set_terminate(onTerminate);
  // The body's lines reach the judge as it writes them.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The sweep's data come from the unseeded rand(), which the C standard
  // defines as seeded with 1: the body meets it as the harness's would.
  std::srand(1);
  verdict::WorkArray array;
  work = &array;
#ifndef __SANITIZE_ADDRESS__
  catchFaults();
#endif
  std::vector<int32_t> values;
  BufferedReader in(kRequests);
  BufferedWriter out(kReplies);
  for (;;) {
    RequestHeader request;
    if (!in.take(&request, sizeof request)) std::exit(0);
    bool going = false;
    if (request.kind == kAdversaryRequest) {
      going = serveAdversary(in, out, values);
    } else if (request.kind == kIdentityRequest) {
      IdentityHeader identity;
      identity.reference = kReferenceSort ? 1 : 0;
      identity.nonComparison = kNonComparisonSort ? 1 : 0;
      going = out.put(&identity, sizeof identity) && out.flush();
    } else if (request.kind == kSortRequest) {
      going = serveSorts(request, in, out, values);
    } else if (request.kind == kTraceRequest) {
      going = serveTrace(in, out, values);
    }
    if (!going) std::exit(0);
  }
}
