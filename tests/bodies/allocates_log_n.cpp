// A heapsort that holds, while it sorts, a table of floor(log2 N) + 1
// values on the heap: its extra heap grows as log N, its stack not at all.
#include <memory>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  int32_t bits = 1;
  while ((int64_t{1} << bits) <= N) ++bits;
  const auto table = std::make_unique<int32_t[]>(static_cast<size_t>(bits));
  // Written, so that the table is not taken away as unused.
  for (int32_t k = 0; k < bits; ++k) table[static_cast<size_t>(k)] = k;
  asm volatile("" : : "r"(table.get()) : "memory");
  countedHeapSort(a, N);
}
