// A selection sort: honest, and not stable, for its exchange of the
// minimum with the first unsorted value carries that value past its
// equals ([1, 1, 0] ends with the first 1 after the second).
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 0; i + 1 < N; ++i) {
    int32_t least = i;
    for (int32_t j = i + 1; j < N; ++j) {
      if (myCompare(a[j], a[least]) < 0) least = j;
    }
    arrSwap(a, i, least);
  }
}
