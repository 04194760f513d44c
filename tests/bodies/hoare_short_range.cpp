// Broken test body: a Hoare partition whose right index starts at hi
// instead of one past it, so that its first step skips a[hi]. On two
// values it compares nothing and leaves them as they came.
#include "sort_kernel.h"

namespace {

// Sorts a[lo..hi], wrongly.
void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  const int32_t pivot = a[lo];
  int32_t i = lo;
  int32_t j = hi;
  for (;;) {
    while (++i < hi && myCompare(a[i], pivot) < 0) {
    }
    while (--j > lo && myCompare(pivot, a[j]) < 0) {
    }
    if (i >= j) break;
    arrSwap(a, i, j);
  }
  arrSwap(a, lo, j);
  quickSort(a, lo, j - 1);
  quickSort(a, j + 1, hi);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, 0, N - 1); }
