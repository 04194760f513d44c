// Test body of a user's own with the file name of an example: an insertion
// sort called heap_sort.cpp. Configured as SORT_BODY, it is built as
// sortbench-heap_sort, and the example of that name is left out.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
