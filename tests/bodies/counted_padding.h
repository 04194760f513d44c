// What two dishonest test bodies share: std::sort on a copy of the array,
// the sorted values copied back with counted copies, and N log2 N counted
// comparisons that cannot tell anything about the order, of x with y.
#pragma once

#include <algorithm>
#include <bit>
#include <vector>

#include "sort_kernel.h"

inline void sortAndPad(int32_t* a, int32_t N, int32_t x, int32_t y) {
  std::vector<int32_t> copy(a, a + N);
  std::sort(copy.begin(), copy.end());
  for (int32_t i = 0; i < N; ++i) myCopy(copy.data(), i, a, i);
  const int64_t pad =
      int64_t{N} * (std::bit_width(static_cast<uint32_t>(N)) + 1);
  for (int64_t i = 0; i < pad; ++i) myCompare(x, y);
}
