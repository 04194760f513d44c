// Honest test body: a merge sort that takes the right run's value on a
// tie, so that equal values change their order: unstable, and right.
#include <vector>

#include "counted_merge_sort.h"

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N) / 2 + 1);
  countedMergeSort(a, buffer.data(), 0, N, false);
}
