// Honest test body: a merge sort whose buffer is a static vector kept
// between calls, grown as the sizes grow.
#include <vector>

#include "counted_merge_sort.h"

namespace {

std::vector<int32_t> buffer;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  const auto needed = static_cast<size_t>(N) / 2 + 1;
  if (buffer.size() < needed) buffer.resize(needed);
  countedMergeSort(a, buffer.data(), 0, N, true);
}
