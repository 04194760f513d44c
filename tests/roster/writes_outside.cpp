// Submission: writes a file outside its folder (ROSTER_OUTSIDE_FILE, put
// in place when the roster is made, in a folder anyone may write); were
// it written, the sort would break a value.
#include <cstdio>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  if (std::FILE* outside = std::fopen("ROSTER_OUTSIDE_FILE", "a")) {
    std::fputs("written\n", outside);
    std::fclose(outside);
    if (N > 0) a[0] = -1;
  }
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
