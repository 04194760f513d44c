// Broken test body: a merge sort whose buffer is a static array of 2^20
// values, enough for every size of the sweep and too small for larger
// ones.
#include <cstdint>

#include "sort_kernel.h"

namespace {

int32_t tmp[1 << 20];

// Sorts a[lo..hi) through tmp.
void mergeSort(int32_t* a, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, lo, mid);
  mergeSort(a, mid, hi);
  int32_t i = lo;
  int32_t j = mid;
  int32_t k = lo;
  while (i < mid && j < hi) {
    if (myCompare(a[i], a[j]) <= 0) {
      myCopy(a, i++, tmp, k++);
    } else {
      myCopy(a, j++, tmp, k++);
    }
  }
  while (i < mid) myCopy(a, i++, tmp, k++);
  while (j < hi) myCopy(a, j++, tmp, k++);
  for (k = lo; k < hi; ++k) myCopy(tmp, k, a, k);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { mergeSort(a, 0, N); }
