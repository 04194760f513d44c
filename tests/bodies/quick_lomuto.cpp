// Test body: the textbook quicksort most people write first, Lomuto's
// partition around the last element, honestly counted. Quadratic on
// sorted, reversed and equal inputs, and under the adversary.
#include "sort_kernel.h"

namespace {

void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const int32_t pivot = a[hi];
    int32_t store = lo;
    for (int32_t i = lo; i < hi; ++i) {
      if (myCompare(a[i], pivot) < 0) arrSwap(a, i, store++);
    }
    arrSwap(a, store, hi);
    // The smaller side first, so the recursion stays shallow.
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
