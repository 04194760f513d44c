// Test body with the counts of counted_only.cpp (two comparisons, one
// exchange and three copies per element, the data left as they are), made
// slower on purpose by uncounted busy work of its own.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  volatile int32_t busy = 0;
  for (int32_t i = 0; i < N; ++i) {
    myCompare(a[i], a[i]);
    myCompare(a[i], a[i]);
    arrSwap(a, i, i);
    myCopy(a, i, i);
    myCopy(a, i, i);
    myCopy(a, i, i);
    for (int32_t k = 0; k < 64; ++k) busy = busy + k;
  }
}
