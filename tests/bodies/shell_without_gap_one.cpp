// Broken test body: a Shell sort whose gaps stop above 1, so that the
// last pass, a plain insertion sort, never runs. On two values it
// compares nothing and leaves them as they came.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t gap = N / 2; gap > 1; gap /= 2) {
    for (int32_t i = gap; i < N; ++i) {
      for (int32_t j = i; j >= gap && myCompare(a[j - gap], a[j]) > 0;
           j -= gap) {
        arrSwap(a, j - gap, j);
      }
    }
  }
}
