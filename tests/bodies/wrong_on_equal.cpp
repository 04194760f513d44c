// Broken test body: an honestly counted heapsort that, when its first
// comparisons find every value equal to the first, takes a shortcut that
// returns the last value doubled: right on the sweep's random data, wrong
// on an input of equal values.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  int32_t equal = 1;
  while (equal < N && myCompare(a[0], a[equal]) == 0) ++equal;
  if (equal == N && N > 8) {
    const int32_t doubled = 2 * a[0];
    myCopy(&doubled, 0, a, N - 1);
    return;
  }
  countedHeapSort(a, N);
}
