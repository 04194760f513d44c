// Honest test body: the heapsort of the test bodies, with N comparisons of
// 0 with 0 after it: more counted comparisons than it needs, which is no
// fault.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  countedHeapSort(a, N);
  for (int32_t i = 0; i < N; ++i) myCompare(0, 0);
}
