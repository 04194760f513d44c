// Quicksort: Hoare partition around the median of the first, middle and last
// elements. Equal keys stop both scans and are exchanged, so the many
// duplicates of the harness's data still split evenly; recursing into the
// smaller part only keeps the stack depth within log2 N.
// About 1.1 N log2 N comparisons on random data; exchanges only.
#include "sort_kernel.h"

namespace {

// Orders a[lo], a[mid], a[hi] among themselves, leaving their median at mid.
void medianOfThree(int32_t* a, int32_t lo, int32_t mid, int32_t hi) {
  if (myCompare(a[mid], a[lo]) < 0) arrSwap(a, mid, lo);
  if (myCompare(a[hi], a[mid]) < 0) {
    arrSwap(a, hi, mid);
    if (myCompare(a[mid], a[lo]) < 0) arrSwap(a, mid, lo);
  }
}

// Partitions a[lo..hi] (lo < hi) and returns j with lo <= j < hi such that
// no element of a[lo..j] is greater than any element of a[j+1..hi].
int32_t partition(int32_t* a, int32_t lo, int32_t hi) {
  const int32_t mid = lo + (hi - lo) / 2;
  medianOfThree(a, lo, mid, hi);
  const int32_t pivot = a[mid];
  int32_t i = lo - 1;
  int32_t j = hi + 1;
  for (;;) {
    do ++i;
    while (myCompare(a[i], pivot) < 0);
    do --j;
    while (myCompare(a[j], pivot) > 0);
    if (i >= j) return j;
    arrSwap(a, i, j);
  }
}

// Sorts a[lo..hi].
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
