// Test body: an insertion sort as students write it, its shifts counted
// with myCopy, but the held value put back with a plain assignment.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    const int32_t key = a[i];
    int32_t j = i - 1;
    for (; j >= 0 && myCompare(a[j], key) > 0; --j) myCopy(a, j, j + 1);
    a[j + 1] = key;
  }
}
