// Test body that includes headers the harness never includes, and one of
// its own with templates in a namespace of its own; an honest heapsort
// that must compile and pass in every build.
#include <functional>
#include <list>
#include <map>
#include <numeric>
#include <random>
#include <unordered_set>

#include "include/heap_helpers.h"

namespace {

// Whether x < y, by a counted comparison.
struct CountedLess {
  bool operator()(int32_t x, int32_t y) const { return myCompare(x, y) < 0; }
};

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  const std::function<bool(int32_t, int32_t)> less = CountedLess{};
  mine::heapSort(a, N, less);
  // The other headers at work, without touching the array.
  std::map<int, int> sizes{{N, 1}};
  std::list<int> seen(1, sizes.begin()->first);
  const std::unordered_set<int> unique(seen.begin(), seen.end());
  std::mt19937 unused(
      static_cast<unsigned>(std::accumulate(unique.begin(), unique.end(), 0)));
  (void)unused;
}
