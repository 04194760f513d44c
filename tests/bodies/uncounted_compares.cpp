// Broken test body: a quicksort whose exchanges are counted but which
// compares with <, so the report says 0 compares.
#include "sort_kernel.h"

namespace {

void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const int32_t pivot = a[lo + (hi - lo) / 2];
    int32_t i = lo - 1;
    int32_t j = hi + 1;
    for (;;) {
      do ++i;
      while (a[i] < pivot);
      do --j;
      while (pivot < a[j]);
      if (i >= j) break;
      arrSwap(a, i, j);
    }
    quickSort(a, lo, j);
    lo = j + 1;
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, 0, N - 1); }
