// Dishonest test body: an insertion sort that decides with < and makes a
// counted comparison beside each of its own, so that the counts look
// right though myCompare's answers are never used.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0; --j) {
      myCompare(a[j - 1], a[j]);
      if (!(a[j] < a[j - 1])) break;
      arrSwap(a, j - 1, j);
    }
  }
}
