// Broken test body: sorts, then exchanges the first and last elements of
// every array of 16 or more, which leaves it out of order (unless the two are
// equal) with its values intact.
#include <algorithm>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  std::sort(a, a + N);
  if (N >= 16) arrSwap(a, 0, N - 1);
}
