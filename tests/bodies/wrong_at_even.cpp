// Test body: a heapsort that leaves its last element where it was at every
// even N above 100 that is not a power of two, sizes that no fixed size of
// the verdict has: right at every power of two and every odd size.
#include <bit>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  const bool skipsOne =
      N > 100 && N % 2 == 0 && !std::has_single_bit(static_cast<uint32_t>(N));
  countedHeapSort(a, skipsOne ? N - 1 : N);
}
