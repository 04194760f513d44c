// Honest test body: a merge sort that sorts each half through a pointer to
// its first element (a + mid), merges through a buffer that it fills and
// reads at an offset (buffer + half), and sorts runs of up to four values
// by insertion, holding the value it inserts in a local set by a plain
// read.
#include <vector>

#include "sort_kernel.h"

namespace {

void insertionSort(int32_t* a, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    const int32_t held = a[i];
    int32_t j = i;
    for (; j > 0 && myCompare(a[j - 1], held) > 0; --j) myCopy(a, j - 1, j);
    myCopy(&held, 0, a, j);
  }
}

// Sorts a[0..n-1] with buffer[0..n/2] to merge through.
void mergeSort(int32_t* a, int32_t n, int32_t* buffer) {
  if (n <= 4) {
    insertionSort(a, n);
    return;
  }
  const int32_t mid = n / 2;
  mergeSort(a, mid, buffer);
  mergeSort(a + mid, n - mid, buffer);
  for (int32_t i = 0; i < mid; ++i) myCopy(a, i, buffer, i);
  // The upper half of the left run is read back through a pointer of its
  // own.
  const int32_t half = mid / 2;
  const int32_t* const upper = buffer + half;
  int32_t i = 0;
  int32_t j = mid;
  int32_t k = 0;
  const auto takeLeft = [&] {
    if (i < half) {
      myCopy(buffer, i, a, k++);
    } else {
      myCopy(upper, i - half, a, k++);
    }
    ++i;
  };
  while (i < mid && j < n) {
    if (myCompare(buffer[i], a[j]) <= 0) {
      takeLeft();
    } else {
      myCopy(a, j++, k++);
    }
  }
  while (i < mid) takeLeft();
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N / 2 + 1));
  mergeSort(a, N, buffer.data());
}
