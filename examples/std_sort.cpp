// The standard library's std::sort as a reference for the other sorts: its
// comparisons go through myCompare(), so they are counted, but its moves
// are its own and cannot be; it says so (SORTBENCH_REFERENCE_SORT), and
// the verdict checks its result and its comparisons, not its moves.
#include <algorithm>

#include "sort_kernel.h"

SORTBENCH_REFERENCE_SORT;

void sortBody(int32_t* a, int32_t N) {
  std::sort(a, a + N, [](int32_t x, int32_t y) { return myCompare(x, y) < 0; });
}
