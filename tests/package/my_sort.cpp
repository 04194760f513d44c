// The sort body of a project of its own, built against the installed
// package (find_package(sortbench)): a heapsort.
#include "sort_kernel.h"

namespace {

// Moves a[i] down the heap a[0..n-1] until no child of it is larger.
void siftDown(int32_t* a, int32_t i, int32_t n) {
  for (int32_t child = 2 * i + 1; child < n; child = 2 * i + 1) {
    if (child + 1 < n && myCompare(a[child], a[child + 1]) < 0) ++child;
    if (myCompare(a[i], a[child]) >= 0) return;
    arrSwap(a, i, child);
    i = child;
  }
}

}  // namespace

// Sorts a[0..N-1] in place into non-decreasing order.
void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = N / 2 - 1; i >= 0; --i) siftDown(a, i, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end);
  }
}
