// examples/heap_sort.cpp with about 3% more work, spread over its sort-down
// steps: in one step of kExtraEvery, the largest element of what is left
// of the heap is taken to its last place and sifted back up to the root,
// which costs one more sift-down of the kind the sort does anyway (its
// unpredictable branches and its cache misses alike) and a sift-up. The
// heap is the same before and after, so the result is too; the compares
// and swaps of the extra work are counted like the sort's own. Extra work
// that does not sit on the sort's path (increments of a volatile counter)
// hides in the time the sort waits on its mispredicted branches: it adds
// instructions, not time.
#include "sort_kernel.h"

namespace {

// One sort-down step in this many is followed by the extra work: about 3%
// more instructions at N = 1024 and 65536, and 1.03-1.05x the example's
// time per sort at every N from 64 up where it was tuned (a power of two,
// so that the test of the step is a mask).
constexpr int32_t kExtraEvery = 64;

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

// Swaps the root of the max-heap a[0..end) with its last element, sifts
// that one down over a[0..end - 1), then sifts the root's old value up from
// a[end - 1] to where it belongs: a[0..end) is a max-heap again. end >= 2.
void takeOutAndBack(int32_t* a, int32_t end) {
  arrSwap(a, 0, end - 1);
  siftDown(a, 0, end - 1);
  for (int32_t child = end - 1; child > 0;) {
    const int32_t parent = (child - 1) / 2;
    if (myCompare(a[child], a[parent]) <= 0) return;
    arrSwap(a, child, parent);
    child = parent;
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  for (int32_t root = N / 2 - 1; root >= 0; --root) siftDown(a, root, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    siftDown(a, 0, end);
    // Halfway into every kExtraEvery steps: a sort of N - 1 steps gets
    // (N - 1) / kExtraEvery of them rounded to the nearest.
    if (end % kExtraEvery == kExtraEvery / 2) takeOutAndBack(a, end);
  }
}
