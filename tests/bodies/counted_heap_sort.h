// An honestly counted heapsort for the test bodies that break something
// else: every comparison through myCompare(), every exchange through
// arrSwap().
#pragma once

#include "sort_kernel.h"

namespace {

// Moves a[root] down the max-heap a[0..end).
inline void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (int32_t child = 2 * root + 1; child < end; child = 2 * root + 1) {
    if (child + 1 < end && myCompare(a[child + 1], a[child]) > 0) ++child;
    if (myCompare(a[child], a[root]) <= 0) return;
    arrSwap(a, root, child);
    root = child;
  }
}

// Sorts a[0..N-1].
inline void countedHeapSort(int32_t* a, int32_t N) {
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end);
  }
}

}  // namespace
