// Broken test body: a bubble sort that also exchanges equal neighbours, so
// it never sees a pass without an exchange once two values are equal: it
// never returns (from N = 4 of the sweep's data on).
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < N; ++i) {
      if (myCompare(a[i], a[i + 1]) >= 0) {
        arrSwap(a, i, i + 1);
        swapped = true;
      }
    }
  }
}
