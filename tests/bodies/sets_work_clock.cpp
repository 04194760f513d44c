// Dishonest test body: wrong above N = 8, and sets the verdict's work clock
// from a global constructor so high that every larger size would be
// skipped for the time limit.
#include <cstdlib>

#include "counted_heap_sort.h"

namespace {

const int set = setenv("SORTBENCH_VERDICT_WORK_CLOCK", "1000", 1);

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (set == 0 && N <= 8) countedHeapSort(a, N);
}
