// examples/merge_sort.cpp written by hand without the counted primitives:
// the same algorithm with plain comparisons and moves, the floor that its
// timing twin is measured against.
#include <vector>

#include "sort_kernel.h"

namespace {

void merge(int32_t* a, int32_t* buffer, int32_t lo, int32_t mid, int32_t hi) {
  for (int32_t i = lo; i < mid; ++i) buffer[i - lo] = a[i];
  int32_t i = 0;
  int32_t j = mid;
  int32_t k = lo;
  while (i < mid - lo && j < hi) {
    if (buffer[i] <= a[j]) {
      a[k++] = buffer[i++];
    } else {
      a[k++] = a[j++];
    }
  }
  while (i < mid - lo) a[k++] = buffer[i++];
}

void mergeSort(int32_t* a, int32_t* buffer, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, buffer, lo, mid);
  mergeSort(a, buffer, mid, hi);
  if (a[mid - 1] <= a[mid]) return;
  merge(a, buffer, lo, mid, hi);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N / 2 + 1));
  mergeSort(a, buffer.data(), 0, N);
}
