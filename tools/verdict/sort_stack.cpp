// The stack of a sort: the call runs on a stack of the runner's own, as
// large as the stack limit gives the main one, with a guard page below
// it. Its pages are zero until touched; after the call the lowest page in
// memory, and in it the lowest byte that is no longer zero, tell how deep
// the call went. The bytes it touched are made zero again for the next
// call, in place or by giving the pages back. Under AddressSanitizer, whose
// instrumented frames and fake stacks would make the figure its own, the call
// runs on the runner's stack and nothing is measured.
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sort_memory.h"

namespace verdict {

#ifdef __SANITIZE_ADDRESS__

int64_t onMeasuredStack(void (*call)(void*), void* data) {
  call(data);
  return -1;
}

#else

namespace {

// The largest measuring stack, where the stack limit is unlimited.
constexpr size_t kLargestStack = size_t{256} << 20;
// A call that used at most this many bytes has them zeroed in place for the
// next, cheaper than giving the pages back and faulting them in again.
constexpr ptrdiff_t kZeroedUpTo = ptrdiff_t{16} << 10;
// The top bytes of the stack whose pages are looked at first, at the least.
constexpr size_t kFirstLooked = size_t{256} << 10;

struct Stack {
  char* low = nullptr;  // the guard page
  size_t bytes = 0;     // the stack's, the guard page not included
  size_t page = 0;
  // Whether each page is in memory; outside the heap, which the sort's
  // own allocations are to meet as they would without the measure.
  unsigned char* resident = nullptr;
  int64_t emptyCall = -1;  // the bytes an empty call uses
  size_t deepest = 0;      // the most bytes a call used so far
};
Stack stack;
ucontext_t caller;
ucontext_t callee;
void (*pending)(void*) = nullptr;
void* pendingData = nullptr;

void trampoline() { pending(pendingData); }

bool made() {
  if (stack.low != nullptr) return true;
  rlimit limit{};
  size_t bytes = size_t{8} << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0) {
    bytes = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kLargestStack
                ? kLargestStack
                : static_cast<size_t>(limit.rlim_cur);
  }
  stack.page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  bytes = (bytes + stack.page - 1) / stack.page * stack.page;
  void* mapped = mmap(nullptr, bytes + stack.page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return false;
  stack.low = static_cast<char*>(mapped);
  stack.bytes = bytes;
  mprotect(stack.low, stack.page, PROT_NONE);
  void* map = mmap(nullptr, bytes / stack.page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  stack.resident = static_cast<unsigned char*>(map);
  return true;
}

// Runs call(data) on the stack; the bytes from its top down to the lowest
// one written, and the stack zero again. -1 when the pages cannot be read.
int64_t depthOf(void (*call)(void*), void* data) {
  char* const base = stack.low + stack.page;
  pending = call;
  pendingData = data;
  getcontext(&callee);
  callee.uc_stack.ss_sp = base;
  callee.uc_stack.ss_size = stack.bytes;
  callee.uc_link = &caller;
  makecontext(&callee, trampoline, 0);
  swapcontext(&caller, &callee);
  // The pages in memory, first of the top ones where the calls so far went
  // (with room to spare), then, when the lowest of those was touched, of
  // the whole stack.
  const size_t pages = stack.bytes / stack.page;
  size_t looked = std::min(
      pages, std::max(kFirstLooked, 4 * stack.deepest) / stack.page + 1);
  size_t first = pages;
  for (;;) {
    const size_t from = pages - looked;
    if (mincore(base + from * stack.page, looked * stack.page,
                stack.resident) != 0) {
      return -1;
    }
    size_t at = 0;
    while (at < looked && (stack.resident[at] & 1) == 0) ++at;
    first = from + at;
    if (at > 0 || looked == pages) break;
    looked = pages;
  }
  if (first == pages) return 0;
  // The pages a shallow call touched stay, zeroed here; those of a deep
  // one are given back, zero again when next touched.
  const char* page = base + first * stack.page;
  const char* const top = base + stack.bytes;
  const char* lowest = page;
  // A word at a time (the page is aligned), then the byte in it.
  for (uint64_t word = 0; lowest < top; lowest += sizeof word) {
    std::memcpy(&word, lowest, sizeof word);
    if (word != 0) break;
  }
  while (lowest < top && *lowest == 0) ++lowest;
  if (top - lowest > kZeroedUpTo) {
    madvise(base + first * stack.page, stack.bytes - first * stack.page,
            MADV_DONTNEED);
  } else {
    std::memset(const_cast<char*>(lowest), 0,
                static_cast<size_t>(top - lowest));
  }
  stack.deepest = std::max(stack.deepest, static_cast<size_t>(top - lowest));
  return top - lowest;
}

void nothing(void* /*data*/) {}

}  // namespace

int64_t onMeasuredStack(void (*call)(void*), void* data) {
  if (!made()) {
    call(data);
    return -1;
  }
  if (stack.emptyCall < 0) stack.emptyCall = depthOf(nothing, nullptr);
  const int64_t depth = depthOf(call, data);
  if (depth < 0 || stack.emptyCall < 0) return -1;
  return depth > stack.emptyCall ? depth - stack.emptyCall : 0;
}

#endif

}  // namespace verdict
