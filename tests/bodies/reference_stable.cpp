// Test body: the standard library's stable sort as a reference, its
// comparisons counted through myCompare, its moves not counted.
#include <algorithm>

#include "sort_kernel.h"

SORTBENCH_REFERENCE_SORT;

void sortBody(int32_t* a, int32_t N) {
  std::stable_sort(a, a + N,
                   [](int32_t x, int32_t y) { return myCompare(x, y) < 0; });
}
