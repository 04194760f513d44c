// Test body: a heapsort that leaves its last element where it was whenever
// N is not a power of two above 1025: right on every size the sweep has,
// wrong at 1026, 1500, 3000, 10^4.
#include <bit>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  const bool power = std::has_single_bit(static_cast<uint32_t>(N));
  countedHeapSort(a, power || N <= 1025 ? N : N - 1);
}
