// Broken test body: an honestly counted heapsort that then writes one value
// past the end of the array, which only a build with AddressSanitizer
// catches reliably.
#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  countedHeapSort(a, N);
  a[N] = a[N - 1];  // one past the end
}
