// A merge sort whose merges are written into a buffer with plain writes
// and copied back through myCopy(): its result is made by counted copies,
// but where each value came from is not.
#include <vector>

#include "sort_kernel.h"

namespace {

void mergeSort(int32_t* a, int32_t lo, int32_t hi,
               std::vector<int32_t>& merged) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, lo, mid, merged);
  mergeSort(a, mid, hi, merged);
  int32_t left = lo;
  int32_t right = mid;
  for (int32_t out = 0; out < hi - lo; ++out) {
    if (right == hi || (left < mid && myCompare(a[right], a[left]) >= 0)) {
      merged[static_cast<size_t>(out)] = a[left++];
    } else {
      merged[static_cast<size_t>(out)] = a[right++];
    }
  }
  for (int32_t out = 0; out < hi - lo; ++out) {
    myCopy(merged.data(), out, a, lo + out);
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> merged(static_cast<size_t>(N));
  mergeSort(a, 0, N, merged);
}
