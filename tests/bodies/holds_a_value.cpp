// Honest test body: an insertion sort that lifts each value into a local
// with the four-argument myCopy, shifts the larger ones up with counted
// copies, and puts the held value back with a counted copy.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    int32_t held = 0;
    myCopy(a, i, &held, 0);
    int32_t j = i;
    for (; j > 0 && myCompare(a[j - 1], held) > 0; --j) myCopy(a, j - 1, j);
    myCopy(&held, 0, a, j);
  }
}
