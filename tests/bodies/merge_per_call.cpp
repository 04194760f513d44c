// A top-down merge sort that allocates a buffer of its whole range in each
// call and frees it before returning: stable, and at most N values of heap
// at any moment, though it allocates N log N over the sort.
#include <memory>

#include "sort_kernel.h"

namespace {

void mergeSort(int32_t* a, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, lo, mid);
  mergeSort(a, mid, hi);
  const int32_t n = hi - lo;
  const auto merged = std::make_unique<int32_t[]>(static_cast<size_t>(n));
  int32_t left = lo;
  int32_t right = mid;
  for (int32_t out = 0; out < n; ++out) {
    if (right == hi || (left < mid && myCompare(a[right], a[left]) >= 0)) {
      myCopy(a, left++, merged.get(), out);
    } else {
      myCopy(a, right++, merged.get(), out);
    }
  }
  for (int32_t out = 0; out < n; ++out) myCopy(merged.get(), out, a, lo + out);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { mergeSort(a, 0, N); }
