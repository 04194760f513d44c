// Broken test body: an honestly counted heapsort that first looks at a
// random element, drawing from rand(), which shifts the data of every later
// size of the sweep.
#include <cstdlib>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N > 1) myCompare(a[std::rand() % N], a[0]);
  countedHeapSort(a, N);
}
