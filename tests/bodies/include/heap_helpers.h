// A header of a test body's own: a heapsort as templates in a namespace of
// its own, over any less-than.
#pragma once

#include <cstdint>

#include "sort_kernel.h"

namespace mine {

template <typename Less>
void siftDown(int32_t* a, int32_t root, int32_t end, Less less) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && less(a[child], a[child + 1])) ++child;
    if (!less(a[root], a[child])) return;
    arrSwap(a, root, child);
    root = child;
  }
}

template <typename Less>
void heapSort(int32_t* a, int32_t N, Less less) {
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N, less);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end, less);
  }
}

}  // namespace mine
