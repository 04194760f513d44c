// Quicksort as most people first write it: Lomuto's partition around the
// last element of the range. O(N log N) comparisons on random data, but
// N(N-1)/2 on sorted, reversed or equal values, and under the adversary.
#include "sort_kernel.h"

namespace {

// Sorts a[lo..hi]; recurses on the smaller side only, so the stack stays
// shallow even when the partitions are as uneven as they can be.
void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const int32_t pivot = a[hi];
    int32_t store = lo;
    for (int32_t i = lo; i < hi; ++i) {
      if (myCompare(a[i], pivot) < 0) arrSwap(a, i, store++);
    }
    arrSwap(a, store, hi);
    if (store - lo < hi - store) {
      quickSort(a, lo, store - 1);
      lo = store + 1;
    } else {
      quickSort(a, store + 1, hi);
      hi = store - 1;
    }
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, 0, N - 1); }
