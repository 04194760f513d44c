// examples/heap_sort.cpp with extra work of its own: kExtraPerStep
// increments of a volatile counter in each step of its sift-down. They add
// instructions in the same fraction at every N, but much of their time
// hides in the time the sort waits on its mispredicted branches.
#pragma once

#include "sort_kernel.h"

namespace {

volatile int32_t extraWork = 0;

void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && myCompare(a[child + 1], a[child]) > 0) ++child;
    if (myCompare(a[child], a[root]) <= 0) return;
    arrSwap(a, root, child);
    root = child;
    for (int i = 0; i < kExtraPerStep; ++i) extraWork = extraWork + 1;
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end);
  }
}
