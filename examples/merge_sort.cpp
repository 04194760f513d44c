// Merge sort, top down, with a buffer of N/2 values: each merge copies its
// left half into the buffer, then merges the buffer and the right half back
// into place. Every move is a counted copy: into and out of the buffer with
// myCopy(from, i, to, j), within the array with myCopy(a, i, j).
// About N log2 N comparisons and 1.5 N log2 N copies on random data; stable.
#include <vector>

#include "sort_kernel.h"

namespace {

// Merges the sorted runs a[lo..mid) and a[mid..hi). Assumes buffer holds at
// least mid - lo values.
void merge(int32_t* a, int32_t* buffer, int32_t lo, int32_t mid, int32_t hi) {
  for (int32_t i = lo; i < mid; ++i) myCopy(a, i, buffer, i - lo);
  int32_t i = 0;  // next of the left run, in the buffer
  int32_t j = mid;
  int32_t k = lo;
  while (i < mid - lo && j < hi) {
    if (myCompare(buffer[i], a[j]) <= 0) {
      myCopy(buffer, i++, a, k++);
    } else {
      myCopy(a, j++, k++);
    }
  }
  while (i < mid - lo) myCopy(buffer, i++, a, k++);
}

// Sorts a[lo..hi).
void mergeSort(int32_t* a, int32_t* buffer, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, buffer, lo, mid);
  mergeSort(a, buffer, mid, hi);
  if (myCompare(a[mid - 1], a[mid]) <= 0) return;  // already in order
  merge(a, buffer, lo, mid, hi);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N / 2 + 1));
  mergeSort(a, buffer.data(), 0, N);
}
