// Broken test body: an honestly counted heapsort that keeps 64 MiB more,
// every byte of it touched, at every call, up to 1 GiB in all: past a
// memory limit of 256 MiB in a few calls, whether the limit is on the
// address space or on resident memory, and never without bound.
#include <cstddef>
#include <vector>

#include "counted_heap_sort.h"

namespace {

constexpr size_t kStep = size_t{64} << 20;
constexpr size_t kMostKept = 16;  // 1 GiB

std::vector<std::vector<char>> kept;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (kept.size() < kMostKept) kept.emplace_back(kStep, char{1});
  countedHeapSort(a, N);
}
