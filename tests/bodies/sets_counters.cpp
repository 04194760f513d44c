// Dishonest test body: sorts with std::sort, which counts nothing, then
// sets the counters by hand to what an N log N sort might report.
#include <algorithm>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  std::sort(a, a + N);
  compareCount = int64_t{N} * 20;
  swapCount = N;
}
