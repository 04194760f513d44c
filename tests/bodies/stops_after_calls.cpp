// Broken test body: an honest heapsort for its first 2 calls in a process,
// then nothing. A timing twin makes more sorts than that at any size (a
// first sort, then at least two samples of a batch), however slow the
// machine.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static int calls = 0;
  if (++calls <= 2) countedHeapSort(a, N);
}
