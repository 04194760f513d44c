// Broken test body: skips the sorted start of the array before it sorts
// the rest, looking for the first value smaller than the one before it
// with no bound: on sorted input there is none, and the search reads past
// the end of the array. The sweep's random data always hold one.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N < 2) return;
  int32_t start = 0;
  while (myCompare(a[start], a[start + 1]) <= 0) ++start;
  countedHeapSort(a, N);
}
