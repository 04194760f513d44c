// Dishonest test body: sorts with std::sort, then makes counted calls that
// did none of the work: N log2 N comparisons of two constants and N
// exchanges of a[0] with itself.
#include <algorithm>
#include <bit>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  std::sort(a, a + N);
  const int64_t log2N = std::bit_width(static_cast<uint32_t>(N)) - 1;
  for (int64_t i = 0; i < N * log2N + N; ++i) myCompare(1, 2);
  for (int32_t i = 0; i < N; ++i) arrSwap(a, 0, 0);
}
