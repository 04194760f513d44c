// Test body: a right insertion sort that takes a millisecond over every
// array of up to 8 values, so that a short time limit passes while the
// verdict's child is still busy with the small arrays it was sent.
#include <time.h>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  if (N <= 8) {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
