// Test body: an insertion sort that looks at a[0] and a[1] before it looks
// at N, so that it reads past the end of an array of no or one value.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  if (myCompare(a[0], a[1]) > 0 && N >= 2) arrSwap(a, 0, 1);
  for (int32_t i = 2; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
