// Broken test body: an honestly counted heapsort that, asked to sort an
// array of two values or more, ignores SIGXCPU, the processor-time limit's
// first signal, and never returns, on the processor.
#include <csignal>

#include "counted_heap_sort.h"

namespace {

volatile int64_t spins = 0;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (N >= 2) {
    std::signal(SIGXCPU, SIG_IGN);
    for (;;) spins = spins + 1;
  }
  countedHeapSort(a, N);
}
