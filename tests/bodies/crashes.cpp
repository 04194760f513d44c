// Broken test body: an honestly counted heapsort that aborts the program
// when asked to sort 2048 values.
#include <cstdlib>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N == 2048) std::abort();
  countedHeapSort(a, N);
}
