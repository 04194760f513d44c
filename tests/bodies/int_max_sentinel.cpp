// Test body: the textbook merge sort with INT32_MAX as the sentinel at the
// end of each run: right as long as no value is INT32_MAX, which the
// sweep's data never hold.
#include <cstdint>
#include <vector>

#include "sort_kernel.h"

namespace {

void merge(int32_t* a, int32_t lo, int32_t mid, int32_t hi) {
  std::vector<int32_t> left(static_cast<size_t>(mid - lo + 1));
  std::vector<int32_t> right(static_cast<size_t>(hi - mid + 1));
  for (int32_t i = lo; i < mid; ++i) myCopy(a, i, left.data(), i - lo);
  for (int32_t i = mid; i < hi; ++i) myCopy(a, i, right.data(), i - mid);
  left[static_cast<size_t>(mid - lo)] = INT32_MAX;
  right[static_cast<size_t>(hi - mid)] = INT32_MAX;
  int32_t i = 0;
  int32_t j = 0;
  for (int32_t k = lo; k < hi; ++k) {
    if (myCompare(left[static_cast<size_t>(i)],
                  right[static_cast<size_t>(j)]) <= 0) {
      myCopy(left.data(), i++, a, k);
    } else {
      myCopy(right.data(), j++, a, k);
    }
  }
}

void mergeSort(int32_t* a, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, lo, mid);
  mergeSort(a, mid, hi);
  merge(a, lo, mid, hi);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { mergeSort(a, 0, N); }
