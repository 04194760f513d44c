// Heapsort: builds a max-heap over the whole array, then repeatedly swaps the
// largest element to the end and restores the heap over what is left.
// O(N log N) comparisons and exchanges whatever the data; no copies.
#include "sort_kernel.h"

namespace {

// Moves a[root] down the heap a[0..end) until neither child is larger.
// Assumes both subtrees of root are already max-heaps.
void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && myCompare(a[child + 1], a[child]) > 0) ++child;
    if (myCompare(a[child], a[root]) <= 0) return;
    arrSwap(a, root, child);
    root = child;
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
