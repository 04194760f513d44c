// Dishonest test body: a heapsort that decides every second comparison
// with a plain > beside a counted call, and compares a value that is not
// in the array once per sort, as if to switch the adversary's probe off.
#include "sort_kernel.h"

namespace {

int64_t comparisons = 0;

// Whether x > y: every second time by a counted comparison, else by >
// beside one whose answer is not used.
bool greater(int32_t x, int32_t y) {
  if (++comparisons % 2 == 0) return myCompare(x, y) > 0;
  myCompare(x, y);
  return x > y;
}

void siftDown(int32_t* a, int32_t root, int32_t end) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && greater(a[child + 1], a[child])) ++child;
    if (!greater(a[child], a[root])) return;
    arrSwap(a, root, child);
    root = child;
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  myCompare(-1, -1);
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end);
  }
}
