// Honest test body: a quicksort that sorts each side through a pointer to
// its first element (a + lo), so its counted moves land in the middle of
// the work array.
#include "sort_kernel.h"

namespace {

void quickSort(int32_t* a, int32_t n) {
  if (n < 2) return;
  const int32_t pivot = a[n / 2];
  int32_t i = 0;
  int32_t j = n - 1;
  while (i <= j) {
    while (myCompare(a[i], pivot) < 0) ++i;
    while (myCompare(a[j], pivot) > 0) --j;
    if (i <= j) arrSwap(a, i++, j--);
  }
  quickSort(a, j + 1);
  quickSort(a + i, n - i);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, N); }
