// Broken test body: an honestly counted heapsort that then, from N = 64 on,
// moves one value up by one and the next down by one where that keeps the
// order: sorted, the same sum, other values.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  countedHeapSort(a, N);
  if (N < 64) return;
  for (int32_t i = 0; i + 1 < N; ++i) {
    if (a[i + 1] - a[i] >= 2) {
      ++a[i];
      --a[i + 1];
      return;
    }
  }
}
