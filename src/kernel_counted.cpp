// The counted variant of the sort kernel: the sweep program's. Its
// primitives count their calls in the run-wide counters, which move in this
// program only. While the adversary answers the comparisons (--input
// adversary) nothing is counted: myCompare() leaves the comparisons to it,
// and the exchanges and copies of that sort are taken off again after it,
// so that the ordinary primitives carry no test of a mode.
#include <cstdint>
#include <span>
#include <vector>

#include "adversary.h"
#include "kernel_modes.h"
#include "sort_kernel.h"

namespace {

const sortbench_kernel::Mode* mode = nullptr;

}  // namespace

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

int32_t myCompare(int32_t a, int32_t b) {
  if (mode != nullptr) [[unlikely]] {
    return sortbench_kernel::compareIn(*mode, a, b);
  }
  ++compareCount;
  return sortbench_kernel::order(a, b);
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  ++swapCount;
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  ++copyCount;
  arr[j] = arr[i];
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  ++copyCount;
  to[j] = from[i];
}

void mySort(int32_t* a, int32_t N) { sortbench_kernel::timedSort(a, N); }

bool isSortedAscending(const int32_t* a, int32_t N) {
  return sortbench_kernel::inOrder(a, N);
}

AdversaryRun runAdversary(std::span<const int32_t> start) {
  const int64_t swaps = swapCount;
  const int64_t copies = copyCount;
  AdversaryRun run = sortbench_kernel::runAgainstAdversary(mode, start);
  swapCount = swaps;
  copyCount = copies;
  return run;
}

AdversaryRun runAdversary(int32_t N) {
  return runAdversary(sortbench_kernel::identities(N));
}

std::vector<int32_t> adversaryInput(int32_t N) { return runAdversary(N).input; }
