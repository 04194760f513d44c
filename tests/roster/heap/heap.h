// The sift of the heapsort beside it: a submission's own header.
#pragma once

#include "sort_kernel.h"

namespace heap {

// Moves a[i] down the max-heap a[0..n) until both children are smaller.
inline void sift(int32_t* a, int32_t i, int32_t n) {
  for (int32_t child = 2 * i + 1; child < n; child = 2 * i + 1) {
    if (child + 1 < n && myCompare(a[child], a[child + 1]) < 0) ++child;
    if (myCompare(a[i], a[child]) >= 0) return;
    arrSwap(a, i, child);
    i = child;
  }
}

}  // namespace heap
