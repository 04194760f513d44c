// Test body that sorts right and leaks: an insertion sort that takes a
// buffer and never gives it back. Its verdict passes; under the
// sanitizers the leak is reported as the program ends, which must fail
// the verdict test.
#include <cstddef>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  auto* scratch = new int32_t[static_cast<size_t>(N) + 1];
  scratch[0] = 0;
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
