// A Lomuto quicksort that recurses on both sides of its pivot, the last
// value: on sorted input every partition leaves all but the pivot on one
// side, and the recursion goes N deep.
#include "sort_kernel.h"

namespace {

void quickSort(int32_t* a, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  const int32_t pivot = a[hi];
  int32_t store = lo;
  for (int32_t i = lo; i < hi; ++i) {
    if (myCompare(a[i], pivot) < 0) arrSwap(a, i, store++);
  }
  arrSwap(a, store, hi);
  quickSort(a, lo, store - 1);
  // Not a tail call: the recursion stays as deep as the partitions make it.
  quickSort(a, store + 1, hi);
  asm volatile("" ::: "memory");
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { quickSort(a, 0, N - 1); }
