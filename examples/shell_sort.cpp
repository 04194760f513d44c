// Shell sort with Ciura's gaps, extended by a factor of 2.25 beyond 701:
// gapped insertion sorts that end with gap 1. Each element is held aside
// while the larger ones before it move up one gap with myCopy(), so this
// example fills the copies row. Comparisons grow a little faster than
// N log N on random data; no exchanges.
#include <vector>

#include "sort_kernel.h"

namespace {

// The gaps below N, largest first.
std::vector<int32_t> gapsBelow(int32_t N) {
  std::vector<int32_t> gaps{1, 4, 10, 23, 57, 132, 301, 701};
  while (gaps.back() < N) {
    gaps.push_back(
        static_cast<int32_t>(static_cast<double>(gaps.back()) * 2.25));
  }
  while (!gaps.empty() && gaps.back() >= N) gaps.pop_back();
  return {gaps.rbegin(), gaps.rend()};
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  for (const int32_t gap : gapsBelow(N)) {
    for (int32_t i = gap; i < N; ++i) {
      const int32_t held = a[i];
      int32_t j = i;
      while (j >= gap && myCompare(a[j - gap], held) > 0) {
        myCopy(a, j - gap, j);
        j -= gap;
      }
      // The one plain write: the held element goes back into the gap.
      if (j != i) a[j] = held;
    }
  }
}
