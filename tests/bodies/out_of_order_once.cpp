// Broken test body: an honestly counted heapsort that, at N = 4096 only,
// exchanges the first and last elements afterwards, so that exactly one
// size comes back out of order.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  countedHeapSort(a, N);
  if (N == 4096) arrSwap(a, 0, N - 1);
}
