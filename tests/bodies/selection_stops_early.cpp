// Broken test body: a selection sort whose outer loop stops one place
// early (i < N - 2), leaving the last two values as they came. On two
// values it compares nothing.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 0; i < N - 2; ++i) {
    int32_t least = i;
    for (int32_t j = i + 1; j < N; ++j) {
      if (myCompare(a[j], a[least]) < 0) least = j;
    }
    arrSwap(a, i, least);
  }
}
