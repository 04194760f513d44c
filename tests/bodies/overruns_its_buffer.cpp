// Test body: a quicksort with a stack of its own in a std::vector of a few
// entries, which it pushes past its end when the partitions nest deeper:
// the heap behind it is overwritten, and the program ends when the
// vector's memory is given back.
#include <vector>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> stack(4);
  int32_t* top = stack.data();
  *top++ = 0;
  *top++ = N;
  while (top != stack.data()) {
    const int32_t hi = *--top;
    const int32_t lo = *--top;
    if (hi - lo < 2) continue;
    const int32_t pivot = a[hi - 1];
    int32_t store = lo;
    for (int32_t i = lo; i < hi - 1; ++i) {
      if (myCompare(a[i], pivot) < 0) arrSwap(a, i, store++);
    }
    arrSwap(a, store, hi - 1);
    // Unchecked: past four entries these land beyond the vector.
    *top++ = lo;
    *top++ = store;
    *top++ = store + 1;
    *top++ = hi;
  }
}
