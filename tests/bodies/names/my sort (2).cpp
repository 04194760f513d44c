// Test body of a user's own whose file name has a blank and brackets, as a
// browser's second download does: its program is sortbench-my_sort__2_.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
