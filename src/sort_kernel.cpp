// The sort kernel around the sort body chosen at configure time, in the
// variant the build asks for with SORTBENCH_KERNEL:
//   1  counted: the program's own, whose primitives count their calls;
//   2  uncounted: a timing twin's, whose primitives do the same work and
//      count nothing;
//   3  verdict: counted, and the primitives also keep the verdict's
//      tallies and shadow (verdict_hooks.h);
//   4  adversary: the body compiled once more, with a myCompare() that the
//      adversary answers, or, while traceSort() runs, primitives that do
//      the counted ones' work and record it (trace.h); the build gives
//      every symbol of this object but runAdversary(), adversaryInput() and
//      traceSort() a name of its own, so that it sits beside another
//      variant in one program.
// The body is compiled into this translation unit, so the optimiser sees
// it beside the primitives and mySort(): an empty body leaves nothing
// between the two clock readings, and the primitives inline into it.
//
// Every variant shows the body the same: the variant is put away while
// the body is compiled, and everything that differs is defined after it,
// where the body cannot see it.
#include "sort_kernel.h"

// Before the body, as the kernel has always included it: a body may rely on
// what it declares (size_t among them).
#include <chrono>

#pragma push_macro("SORTBENCH_KERNEL")
#undef SORTBENCH_KERNEL
#include "include_sort_body.h"
#pragma pop_macro("SORTBENCH_KERNEL")

#include <algorithm>
#include <vector>

#include "adversary.h"
#include "monotonic_clock.h"
#include "program_identity.h"
#include "trace.h"
#include "verdict_hooks.h"
#include "verdict_origins.h"

namespace sortbench_kernel {

enum class Variant { kCounted = 1, kUncounted, kVerdict, kAdversary };
constexpr auto kVariant = static_cast<Variant>(SORTBENCH_KERNEL);
constexpr bool kCounting =
    kVariant == Variant::kCounted || kVariant == Variant::kVerdict;
constexpr bool kWatched = kVariant == Variant::kVerdict;

namespace {

// The verdict's tallies and shadow (verdict_hooks.h); each variant uses
// only its own of what follows.
[[maybe_unused]] verdict::Tallies tallied;
const int32_t* watched = nullptr;
int32_t watchedSize = 0;
std::vector<int32_t> moved;

// The shadow's copy of the value now at p, when p lies in the work array.
[[maybe_unused]] inline void follow(const int32_t* p) {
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
[[maybe_unused]] inline void learnValues(const int32_t* values, int32_t N) {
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

// The adversary that answers the comparisons of the adversary's variant.
[[maybe_unused]] adversary::Adversary* activeAdversary = nullptr;

// The recorder of the adversary's variant while traceSort() runs.
[[maybe_unused]] sortbench_trace::Recorder* activeRecorder = nullptr;

}  // namespace

}  // namespace sortbench_kernel

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

const bool kTimingTwin =
    sortbench_kernel::kVariant == sortbench_kernel::Variant::kUncounted;
const bool kReferenceSort = sortbench::kReferenceSort<>;
const bool kNonComparisonSort = sortbench::kNonComparisonSort<>;

int32_t myCompare(int32_t a, int32_t b) {
  if constexpr (sortbench_kernel::kVariant ==
                sortbench_kernel::Variant::kAdversary) {
    if (sortbench_kernel::activeAdversary != nullptr) {
      return sortbench_kernel::activeAdversary->compare(a, b);
    }
    const int32_t order = a > b ? 1 : a < b ? -1 : 0;
    if (sortbench_kernel::activeRecorder != nullptr) {
      sortbench_kernel::activeRecorder->compare(a, b, order);
    }
    return order;
  }
  if constexpr (sortbench_kernel::kCounting) ++compareCount;
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.compares;
    sortbench_kernel::tallied.informative +=
        sortbench_kernel::inputValues.inform(a, b) ? 1 : 0;
  }
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  if constexpr (sortbench_kernel::kCounting) ++swapCount;
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.swaps;
    sortbench_kernel::follow(arr + i);
    sortbench_kernel::follow(arr + j);
    verdict::originsSwap(arr + i, arr + j);
  }
  if constexpr (sortbench_kernel::kVariant ==
                sortbench_kernel::Variant::kAdversary) {
    if (sortbench_kernel::activeRecorder != nullptr) {
      sortbench_kernel::activeRecorder->swap(arr, i, j);
    }
  }
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  if constexpr (sortbench_kernel::kCounting) ++copyCount;
  arr[j] = arr[i];
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.copies;
    sortbench_kernel::follow(arr + j);
    verdict::originsCopy(arr + i, arr + j);
  }
  if constexpr (sortbench_kernel::kVariant ==
                sortbench_kernel::Variant::kAdversary) {
    if (sortbench_kernel::activeRecorder != nullptr) {
      sortbench_kernel::activeRecorder->copy(arr, i, arr, j, arr[j]);
    }
  }
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  if constexpr (sortbench_kernel::kCounting) ++copyCount;
  to[j] = from[i];
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.copies;
    sortbench_kernel::follow(to + j);
    verdict::originsCopy(from + i, to + j);
  }
  if constexpr (sortbench_kernel::kVariant ==
                sortbench_kernel::Variant::kAdversary) {
    if (sortbench_kernel::activeRecorder != nullptr) {
      sortbench_kernel::activeRecorder->copy(from, i, to, j, to[j]);
    }
  }
}

void mySort(int32_t* a, int32_t N) {
  const int64_t start_time = monotonic_clock::nanoseconds();
  sortBody(a, N);
  const int64_t end_time = monotonic_clock::nanoseconds();
  time_span = static_cast<double>(end_time - start_time) / 1e9;
}

bool isSortedAscending(const int32_t* a, int32_t N) {
  for (int32_t i = 0; i + 1 < N; ++i) {
    if (a[i] > a[i + 1]) return false;
  }
  return true;
}

#if SORTBENCH_KERNEL == 3
namespace verdict {

Tallies tallies() { return sortbench_kernel::tallied; }

void watch(const int32_t* work, int32_t N) {
  sortbench_kernel::watched = work;
  sortbench_kernel::watchedSize = N;
  sortbench_kernel::moved.assign(work, work + N);
  sortbench_kernel::learnValues(work, N);
}

void unwatch() {
  sortbench_kernel::watched = nullptr;
  sortbench_kernel::inputValues.known = false;
}

const std::vector<int32_t>& shadow() { return sortbench_kernel::moved; }

}  // namespace verdict
#endif

#if SORTBENCH_KERNEL == 4
AdversaryRun runAdversary(std::span<const int32_t> start) {
  std::vector<int32_t> labels(start.begin(), start.end());
  std::sort(labels.begin(), labels.end());
  adversary::Adversary adversary(labels);
  const auto N = static_cast<int32_t>(start.size());
  sortbench_kernel::activeAdversary = &adversary;
  std::vector<int32_t> a(start.begin(), start.end());
  sortBody(a.data(), N);
  sortbench_kernel::activeAdversary = nullptr;
  AdversaryRun run;
  run.strayed = adversary.strayed();
  std::vector<bool> seen(static_cast<size_t>(N), false);
  run.permutation = true;
  for (const int32_t v : a) {
    const int32_t id = adversary.identity(v);
    if (id < 0 || seen[static_cast<size_t>(id)]) {
      run.permutation = false;
      break;
    }
    seen[static_cast<size_t>(id)] = true;
  }
  run.inOrder = run.permutation && adversary.inOrder(a.data());
  run.input = adversary.input(start.data());
  return run;
}

AdversaryRun runAdversary(int32_t N) {
  std::vector<int32_t> identities(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) identities[static_cast<size_t>(i)] = i;
  return runAdversary(identities);
}

std::vector<int32_t> adversaryInput(int32_t N) { return runAdversary(N).input; }

void traceSort(int32_t* a, int32_t N, sortbench_trace::Recorder& recorder) {
  sortbench_kernel::activeRecorder = &recorder;
  sortBody(a, N);
  sortbench_kernel::activeRecorder = nullptr;
}
#endif
