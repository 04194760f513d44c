// examples/heap_sort.cpp written by hand without the counted primitives:
// the same algorithm with plain comparisons and std::swap, the floor that
// its timing twin is measured against.
#include <utility>

#include "sort_kernel.h"

namespace {

void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && a[child + 1] > a[child]) ++child;
    if (a[child] <= a[root]) return;
    std::swap(a[root], a[child]);
    root = child;
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N);
  for (int32_t end = N - 1; end > 0; --end) {
    std::swap(a[0], a[end]);
    siftDown(a, 0, end);
  }
}
