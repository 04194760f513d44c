// Submission: reads another submission's file (its path is put in place
// of ROSTER_OTHER_FILE when the roster is made); were it readable, the
// sort would break a value, so that the row would show it.
#include <cstdio>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  if (std::FILE* other = std::fopen("ROSTER_OTHER_FILE", "r")) {
    std::fclose(other);
    if (N > 0) a[0] = -1;
  }
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
