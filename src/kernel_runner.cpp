// The runner's variant of the sort kernel: the verdict's. Its primitives
// keep the verdict's tallies and shadow (verdict_hooks.h), out of the
// body's reach; the run-wide counters are there, as in a timing twin, and
// no primitive moves them, so that the body sees the same in both. The
// adversary and the trace recorder are modes of the same primitives, in
// which they tally nothing.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "adversary.h"
#include "kernel_modes.h"
#include "sort_kernel.h"
#include "trace.h"
#include "verdict_hooks.h"
#include "verdict_origins.h"

namespace {

const sortbench_kernel::Mode* mode = nullptr;

verdict::Tallies tallied;
const int32_t* watched = nullptr;
int32_t watchedSize = 0;
std::vector<int32_t> moved;

// The shadow's copy of the value now at p, when p lies in the work array.
inline void follow(const int32_t* p) {
  if (watched == nullptr || p < watched || p >= watched + watchedSize) return;
  moved[static_cast<size_t>(p - watched)] = *p;
}

// The values of the watched input, for telling which comparisons could
// inform: a bitmap over [lowest, lowest + span) when the values lie close
// together, otherwise the values in order, searched.
struct InputValues {
  bool known = false;
  bool distinct = false;
  int64_t lowest = 0;
  uint64_t span = 0;
  std::vector<uint64_t> bits;
  std::vector<int32_t> sorted;
  const uint64_t* words = nullptr;  // bits.data(), or null for sorted

  bool holds(int32_t v) const {
    if (words != nullptr) {
      const auto at = static_cast<uint64_t>(static_cast<int64_t>(v) - lowest);
      return at < span && ((words[at / 64] >> (at % 64)) & 1) != 0;
    }
    return std::binary_search(sorted.begin(), sorted.end(), v);
  }
  // Whether comparing a and b could tell something about the order.
  bool inform(int32_t a, int32_t b) const {
    return known && !(distinct && a == b) && holds(a) && holds(b);
  }
};
InputValues inputValues;

// Learns the values of the input about to be sorted.
void learnValues(const int32_t* values, int32_t N) {
  InputValues learnt;
  learnt.known = true;
  learnt.distinct = true;
  if (N > 0) {
    const auto [low, high] = std::minmax_element(values, values + N);
    const int64_t span = static_cast<int64_t>(*high) - *low + 1;
    if (span <= 64 * static_cast<int64_t>(N) + 64) {
      // Close together: a bitmap, whose bits also tell a value seen twice.
      learnt.lowest = *low;
      learnt.span = static_cast<uint64_t>(span);
      learnt.bits.assign(static_cast<size_t>((span + 63) / 64), 0);
      for (int32_t i = 0; i < N; ++i) {
        const auto at = static_cast<uint64_t>(values[i] - learnt.lowest);
        const uint64_t bit = uint64_t{1} << (at % 64);
        if ((learnt.bits[at / 64] & bit) != 0) learnt.distinct = false;
        learnt.bits[at / 64] |= bit;
      }
    } else {
      learnt.sorted.assign(values, values + N);
      std::sort(learnt.sorted.begin(), learnt.sorted.end());
      learnt.distinct =
          std::adjacent_find(learnt.sorted.begin(), learnt.sorted.end()) ==
          learnt.sorted.end();
    }
  }
  inputValues = std::move(learnt);
  inputValues.words =
      inputValues.bits.empty() ? nullptr : inputValues.bits.data();
}

}  // namespace

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

int32_t myCompare(int32_t a, int32_t b) {
  if (mode != nullptr) [[unlikely]] {
    return sortbench_kernel::compareIn(*mode, a, b);
  }
  ++tallied.compares;
  tallied.informative += inputValues.inform(a, b) ? 1 : 0;
  return sortbench_kernel::order(a, b);
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  if (mode != nullptr) [[unlikely]] {
    sortbench_kernel::swapIn(*mode, arr, i, j);
    return;
  }
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
  ++tallied.swaps;
  follow(arr + i);
  follow(arr + j);
  verdict::originsSwap(arr + i, arr + j);
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  if (mode != nullptr) [[unlikely]] {
    sortbench_kernel::copyIn(*mode, arr, i, arr, j);
    return;
  }
  arr[j] = arr[i];
  ++tallied.copies;
  follow(arr + j);
  verdict::originsCopy(arr + i, arr + j);
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  if (mode != nullptr) [[unlikely]] {
    sortbench_kernel::copyIn(*mode, from, i, to, j);
    return;
  }
  to[j] = from[i];
  ++tallied.copies;
  follow(to + j);
  verdict::originsCopy(from + i, to + j);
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

void traceSort(int32_t* a, int32_t N, sortbench_trace::Recorder& recorder) {
  sortbench_kernel::traceThrough(mode, a, N, recorder);
}

namespace verdict {

Tallies tallies() { return tallied; }

void watch(const int32_t* work, int32_t N) {
  watched = work;
  watchedSize = N;
  moved.assign(work, work + N);
  learnValues(work, N);
}

void unwatch() {
  watched = nullptr;
  inputValues.known = false;
}

const std::vector<int32_t>& shadow() { return moved; }

}  // namespace verdict
