// Broken test body: a bubble sort that counts its comparisons but swaps by
// hand, so the writes rule fails at every size; and it is quadratic.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t end = N - 1; end > 0; --end) {
    for (int32_t i = 0; i < end; ++i) {
      if (myCompare(a[i], a[i + 1]) > 0) {
        const int32_t t = a[i];
        a[i] = a[i + 1];
        a[i + 1] = t;
      }
    }
  }
}
