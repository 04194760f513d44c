// The uncounted variant of the sort kernel: a timing twin's. Its primitives
// do the counted ones' work and count nothing; the counters are there, as
// in every program around a body, and stay 0. The one mode is the
// adversary's, for the twin's adversary input, and only myCompare() tests
// for it.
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
  return sortbench_kernel::order(a, b);
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
}

void myCopy(int32_t* arr, int32_t i, int32_t j) { arr[j] = arr[i]; }

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  to[j] = from[i];
}

void mySort(int32_t* a, int32_t N) { sortbench_kernel::timedSort(a, N); }

bool isSortedAscending(const int32_t* a, int32_t N) {
  return sortbench_kernel::inOrder(a, N);
}

AdversaryRun runAdversary(std::span<const int32_t> start) {
  return sortbench_kernel::runAgainstAdversary(mode, start);
}

AdversaryRun runAdversary(int32_t N) {
  return runAdversary(sortbench_kernel::identities(N));
}

std::vector<int32_t> adversaryInput(int32_t N) { return runAdversary(N).input; }
