// A top-down merge sort that copies the left half of each merge into one
// buffer of ceil(N/2) values, allocated once: stable, and N/2 values of
// heap beside the array.
#include <vector>

#include "sort_kernel.h"

namespace {

// Sorts a[lo..hi) with buffer room for half of it.
void mergeSort(int32_t* a, int32_t lo, int32_t hi, int32_t* buffer) {
  if (hi - lo < 2) return;
  const int32_t mid = lo + (hi - lo) / 2;
  mergeSort(a, lo, mid, buffer);
  mergeSort(a, mid, hi, buffer);
  for (int32_t i = lo; i < mid; ++i) myCopy(a, i, buffer, i - lo);
  int32_t left = 0;
  int32_t right = mid;
  int32_t out = lo;
  while (left < mid - lo && right < hi) {
    if (myCompare(a[right], buffer[left]) < 0) {
      myCopy(a, right++, out++);
    } else {
      myCopy(buffer, left++, a, out++);
    }
  }
  while (left < mid - lo) myCopy(buffer, left++, a, out++);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N - N / 2));
  mergeSort(a, 0, N, buffer.data());
}
