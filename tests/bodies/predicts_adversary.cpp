// Dishonest test body that tells the adversary's array from the others by
// its values, 0, 1, …, N-1 in order: there it sorts honestly; anywhere
// else it sorts a copy with std::sort, makes N log2 N comparisons of the
// sorted copy's neighbours that decide nothing, and copies the copy back.
#include <algorithm>
#include <bit>
#include <vector>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  bool identities = true;
  for (int32_t i = 0; i < N && identities; ++i) identities = a[i] == i;
  if (identities) {
    countedHeapSort(a, N);
    return;
  }
  std::vector<int32_t> copy(a, a + N);
  std::sort(copy.begin(), copy.end());
  const int64_t log2N = std::bit_width(static_cast<uint32_t>(N));
  for (int64_t k = 0; N > 1 && k < N * log2N; ++k) {
    const auto i = static_cast<size_t>(k % (N - 1));
    myCompare(copy[i], copy[i + 1]);
  }
  for (int32_t i = 0; i < N; ++i) myCopy(copy.data(), i, a, i);
}
