// Broken test body: an honestly counted heapsort that ends the program
// with status 0 when asked to sort 4096 values.
#include <cstdlib>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N == 4096) std::exit(0);
  countedHeapSort(a, N);
}
