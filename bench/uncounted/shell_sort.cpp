// examples/shell_sort.cpp written by hand without the counted primitives:
// the same algorithm with plain comparisons and moves, the floor that its
// timing twin is measured against.
#include <vector>

#include "sort_kernel.h"

namespace {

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
      if (a[i - gap] <= a[i]) continue;
      const int32_t held = a[i];
      int32_t j = i;
      do {
        a[j] = a[j - gap];
        j -= gap;
      } while (j >= gap && a[j - gap] > held);
      a[j] = held;
    }
  }
}
