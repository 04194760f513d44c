// examples/quick_sort.cpp written by hand without the counted primitives:
// the same algorithm with plain comparisons and std::swap, the floor that
// its timing twin is measured against.
#include <utility>

#include "sort_kernel.h"

namespace {

void medianOfThree(int32_t* a, int32_t lo, int32_t mid, int32_t hi) {
  if (a[mid] < a[lo]) std::swap(a[mid], a[lo]);
  if (a[hi] < a[mid]) {
    std::swap(a[hi], a[mid]);
    if (a[mid] < a[lo]) std::swap(a[mid], a[lo]);
  }
}

int32_t partition(int32_t* a, int32_t lo, int32_t hi) {
  const int32_t mid = lo + (hi - lo) / 2;
  medianOfThree(a, lo, mid, hi);
  const int32_t pivot = a[mid];
  int32_t i = lo - 1;
  int32_t j = hi + 1;
  for (;;) {
    do ++i;
    while (a[i] < pivot);
    do --j;
    while (a[j] > pivot);
    if (i >= j) return j;
    std::swap(a[i], a[j]);
  }
}

void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const int32_t j = partition(a, lo, hi);
    if (j - lo < hi - j) {
      quickSort(a, lo, j);
      lo = j + 1;
    } else {
      quickSort(a, j + 1, hi);
      hi = j;
    }
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, 0, N - 1); }
