// Shell sort with Ciura's gaps, extended by a factor of 2.25 beyond 701:
// gapped insertion sorts that end with gap 1. Each element that moves is
// held aside, while the larger ones before it move up one gap, and put back
// into the gap: all three kinds of move are counted copies, so this example
// fills the copies row. Comparisons grow a little faster than N log N on
// random data; no exchanges.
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
      if (myCompare(a[i - gap], a[i]) <= 0) continue;  // already in place
      int32_t held = 0;
      myCopy(a, i, &held, 0);
      int32_t j = i;
      do {
        myCopy(a, j - gap, j);
        j -= gap;
      } while (j >= gap && myCompare(a[j - gap], held) > 0);
      myCopy(&held, 0, a, j);
    }
  }
}
