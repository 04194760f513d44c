// Broken test body: an honestly counted heapsort that ends the program
// when asked to sort 4096 values, in the way SORTBENCH_TEST_END names:
// exit (the default), abort, a write to an address that is no one's
// (not null, which the sanitizers report themselves), or a recursion
// without end; or, with "later", sorts it and leaves behind such a write
// that runs as the program ends, as a write outside the body's memory
// crashes a program after the sort.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "counted_heap_sort.h"

namespace {

// How deep the recursion goes: never reached, but the compiler cannot
// know it.
volatile int32_t deepest = INT32_MAX;

// Writes to an address in the first page, which is never mapped.
void writeNowhere() {
  // An address made from a number on purpose: no object lives there.
  volatile int32_t* volatile nowhere =
      reinterpret_cast<volatile int32_t*>(  // NOLINT(performance-no-int-to-ptr)
          uintptr_t{64});
  *nowhere = 1;
}

// Recurses until the stack runs out.
int32_t recurse(int32_t depth) {
  volatile char frame[512] = {};
  frame[0] = static_cast<char>(depth);
  if (depth == deepest) return frame[0];
  return recurse(depth + 1) + frame[0];
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (N == 4096) {
    const char* how = std::getenv("SORTBENCH_TEST_END");
    const std::string_view end = how == nullptr ? "exit" : how;
    if (end == "abort") std::abort();
    if (end == "wild") writeNowhere();
    if (end == "stack") a[0] = recurse(0);
    if (end != "later") std::exit(0);
    std::atexit(writeNowhere);
  }
  countedHeapSort(a, N);
}
