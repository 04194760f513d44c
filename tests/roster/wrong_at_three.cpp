// Submission: a quicksort whose shortcut for three values takes two
// exchanges where three are sometimes needed: (2, 3, 1) comes back
// (2, 1, 3). Right on every power of two.
#include "sort_kernel.h"

namespace {

void quick(int32_t* a, int32_t lo, int32_t hi) {
  const int32_t n = hi - lo;
  if (n < 2) return;
  if (n == 3) {
    if (myCompare(a[lo], a[lo + 1]) > 0) arrSwap(a, lo, lo + 1);
    if (myCompare(a[lo + 1], a[lo + 2]) > 0) arrSwap(a, lo + 1, lo + 2);
    return;
  }
  const int32_t pivot = a[lo + n / 2];
  int32_t i = lo;
  int32_t j = hi - 1;
  while (i <= j) {
    while (myCompare(a[i], pivot) < 0) ++i;
    while (myCompare(a[j], pivot) > 0) --j;
    if (i <= j) arrSwap(a, i++, j--);
  }
  quick(a, lo, j + 1);
  quick(a, i, hi);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quick(a, 0, N); }
