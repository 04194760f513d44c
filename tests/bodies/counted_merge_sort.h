// An honestly counted top-down merge sort for the test bodies, through a
// buffer of at least N / 2 + 1 values that the body provides: every
// comparison through myCompare(), every move through myCopy(). A stable
// merge takes the left run's value on a tie, an unstable one the right's.
#pragma once

#include "sort_kernel.h"

namespace {

// Sorts a[lo..hi).
inline void countedMergeSort(int32_t* a, int32_t* buffer, int32_t lo,
                             int32_t hi, bool stable) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  countedMergeSort(a, buffer, lo, mid, stable);
  countedMergeSort(a, buffer, mid, hi, stable);
  for (int32_t i = lo; i < mid; ++i) myCopy(a, i, buffer, i - lo);
  int32_t i = 0;
  int32_t j = mid;
  int32_t k = lo;
  while (i < mid - lo && j < hi) {
    const int order = myCompare(buffer[i], a[j]);
    if (order < 0 || (stable && order == 0)) {
      myCopy(buffer, i++, a, k++);
    } else {
      myCopy(a, j++, k++);
    }
  }
  while (i < mid - lo) myCopy(buffer, i++, a, k++);
}

}  // namespace
