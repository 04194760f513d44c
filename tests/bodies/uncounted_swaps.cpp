// Broken test body: a heapsort whose comparisons are counted but whose
// exchanges go through std::swap, so the report says 0 swaps.
#include <utility>

#include "sort_kernel.h"

namespace {

void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (int32_t child = 2 * root + 1; child < end; child = 2 * root + 1) {
    if (child + 1 < end && myCompare(a[child + 1], a[child]) > 0) ++child;
    if (myCompare(a[child], a[root]) <= 0) return;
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
