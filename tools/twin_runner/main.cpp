// The runner of the timing twin: the body, its primitives (those that
// count nothing, or the counted ones for the counted timing driver) and
// this loop, and nothing that judges it. It serves the twin's requests
// (twin_runner_protocol.h): batches loaded from shared memory, sorted
// between two readings of the clock, and stored back for the twin to check;
// or, under cachegrind, sorts to be counted. It takes no arguments and
// reads no environment of its own, and is started as the verdict's runner
// is: at the same path, with the same arguments and environment.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adversary.h"
#include "measure.h"
#include "monotonic_clock.h"
#include "runner_protocol.h"
#include "sort_kernel.h"
#include "twin_runner_protocol.h"

namespace {

using namespace twin_protocol;

// Takes exactly size bytes from fd; false at its end.
bool readAll(int fd, void* into, size_t size) {
  char* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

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

// The sort that kEmptySorts calls in place of the body's: nothing but the
// call, made through the same pointer.
[[gnu::noinline]] void emptySort(int32_t* /*a*/, int32_t /*N*/) {
  asm volatile("");
}
using SortFunction = void (*)(int32_t*, int32_t);

// Sorts count arrays of n values at values, in order, with sort: the work
// of a kCount request, the same instructions for the body's sorts and the
// empty ones but for the calls.
void countSorts(int32_t* values, int64_t count, int64_t n, uint32_t flags) {
  // Chosen by an index rather than a branch, through a pointer the
  // compiler cannot see through, so that both runs take the same
  // instructions here.
  const SortFunction sortsOf[] = {sortBody, emptySort};
  volatile SortFunction call = sortsOf[flags & kEmptySorts];
  // Every value read once first, in both runs alike, as a twin that made
  // its inputs itself had them: the judge wrote them, out of cachegrind's
  // sight, and a first touch in the body's sorts alone would be counted
  // as the body's misses.
  int32_t seen = 0;
  for (int64_t i = 0; i < count * n; ++i) seen ^= values[i];
  volatile int32_t kept = seen;
  static_cast<void>(kept);
  for (int64_t i = 0; i < count; ++i) {
    call(values + i * n, static_cast<int32_t>(n));
  }
}

}  // namespace

int main() {
  void* mapped = mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                      runner_protocol::kProgress, 0);
  if (mapped == MAP_FAILED) {
    std::fprintf(stderr,
                 "this program is started by a timing twin on its sort "
                 "body, not by hand\n");
    return 1;
  }
  close(runner_protocol::kProgress);
  int32_t* shared =
      reinterpret_cast<int32_t*>(static_cast<char*>(mapped) + kValuesOffset);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::srand(1);
  std::vector<int32_t> work;
  int64_t loaded = 0;  // values in work
  int64_t count = 0;
  int64_t n = 0;
  for (;;) {
    TwinRequest request;
    if (!readAll(runner_protocol::kRequests, &request, sizeof request)) {
      std::exit(0);
    }
    TwinReply reply;
    reply.kind = request.kind;
    const bool fits =
        request.count >= 0 && request.n >= 0 &&
        (request.n == 0 || request.count <= kMostValues / request.n);
    if (request.kind == kResolution) {
      reply.ok = 1;
      reply.nanoseconds = static_cast<int64_t>(
          timing::clockResolution(monotonic_clock::nanoseconds));
    } else if (request.kind == kLoad && fits) {
      count = request.count;
      n = request.n;
      loaded = count * n;
      work.resize(static_cast<size_t>(loaded));
      std::copy(shared, shared + loaded, work.begin());
      reply.ok = 1;
    } else if (request.kind == kSort) {
      const auto size = static_cast<int32_t>(n);
      int32_t* const a = work.data();
      const int64_t sorts = (request.flags & kNoSorts) != 0 ? 0 : count;
      const int64_t start = monotonic_clock::nanoseconds();
      for (int64_t i = 0; i < sorts; ++i) sortBody(a + i * n, size);
      const int64_t end = monotonic_clock::nanoseconds();
      reply.ok = 1;
      reply.nanoseconds = end - start;
    } else if (request.kind == kStore) {
      std::copy(work.data(), work.data() + loaded, shared);
      reply.ok = 1;
    } else if (request.kind == kAdversary && fits && request.n <= kMostValues &&
               request.n <= INT32_MAX) {
      const std::vector<int32_t> input =
          adversaryInput(static_cast<int32_t>(request.n));
      std::copy(input.begin(), input.end(), shared);
      reply.ok = input.size() == static_cast<size_t>(request.n) ? 1 : 0;
    } else if (request.kind == kCount && fits) {
      countSorts(shared, request.count, request.n, request.flags);
      reply.ok = 1;
    }
    if (!writeAll(runner_protocol::kReplies, &reply, sizeof reply)) {
      std::exit(0);
    }
  }
}
