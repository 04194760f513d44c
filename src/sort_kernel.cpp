// The sort kernel around the sort body chosen at configure time, in the
// variant the build asks for with SORTBENCH_KERNEL:
//   1  counted: the program's own, whose primitives count their calls;
//   2  uncounted: a timing twin's, whose primitives do the same work and
//      count nothing;
//   3  verdict: counted, and the primitives also keep the verdict's
//      tallies and shadow (verdict_hooks.h);
//   4  adversary: the body compiled once more, with a myCompare() that the
//      adversary answers; the build gives every symbol of this object but
//      runAdversary() and adversaryInput() a name of its own, so that it
//      sits beside another variant in one program.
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

#include <vector>

#include "adversary.h"
#include "program_identity.h"
#include "verdict_hooks.h"

namespace sortbench_kernel {

enum class Variant { kCounted = 1, kUncounted, kVerdict, kAdversary };
constexpr auto kVariant = static_cast<Variant>(SORTBENCH_KERNEL);
constexpr bool kCounting =
    kVariant == Variant::kCounted || kVariant == Variant::kVerdict;
constexpr bool kWatched = kVariant == Variant::kVerdict;

namespace {

// The verdict's tallies and shadow (verdict_hooks.h).
verdict::Tallies tallied;
const int32_t* watched = nullptr;
int32_t watchedSize = 0;
std::vector<int32_t> moved;

// The shadow's copy of the value now at p, when p lies in the work array.
inline void follow(const int32_t* p) {
  if (watched == nullptr || p < watched || p >= watched + watchedSize) return;
  moved[static_cast<size_t>(p - watched)] = *p;
}

// The adversary that answers the comparisons of the adversary's variant.
adversary::Adversary* activeAdversary = nullptr;

// Reads the monotonic clock (clock_gettime with CLOCK_MONOTONIC) in
// nanoseconds.
int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

}  // namespace sortbench_kernel

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

const char* const kSortBodyName = SORTBENCH_SORT_BODY_NAME;
const bool kTimingTwin =
    sortbench_kernel::kVariant == sortbench_kernel::Variant::kUncounted;

int32_t myCompare(int32_t a, int32_t b) {
  if constexpr (sortbench_kernel::kVariant ==
                sortbench_kernel::Variant::kAdversary) {
    return sortbench_kernel::activeAdversary->compare(a, b);
  }
  if constexpr (sortbench_kernel::kCounting) ++compareCount;
  if constexpr (sortbench_kernel::kWatched)
    ++sortbench_kernel::tallied.compares;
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
  }
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  if constexpr (sortbench_kernel::kCounting) ++copyCount;
  arr[j] = arr[i];
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.copies;
    sortbench_kernel::follow(arr + j);
  }
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  if constexpr (sortbench_kernel::kCounting) ++copyCount;
  to[j] = from[i];
  if constexpr (sortbench_kernel::kWatched) {
    ++sortbench_kernel::tallied.copies;
    sortbench_kernel::follow(to + j);
  }
}

void mySort(int32_t* a, int32_t N) {
  const int64_t start_time = sortbench_kernel::monotonicNanoseconds();
  sortBody(a, N);
  const int64_t end_time = sortbench_kernel::monotonicNanoseconds();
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
}

void unwatch() { sortbench_kernel::watched = nullptr; }

const std::vector<int32_t>& shadow() { return sortbench_kernel::moved; }

}  // namespace verdict
#endif

#if SORTBENCH_KERNEL == 4
AdversaryRun runAdversary(int32_t N) {
  adversary::Adversary adversary(N);
  sortbench_kernel::activeAdversary = &adversary;
  std::vector<int32_t> identities(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) identities[static_cast<size_t>(i)] = i;
  sortBody(identities.data(), N);
  sortbench_kernel::activeAdversary = nullptr;
  AdversaryRun run;
  run.strayed = adversary.strayed();
  std::vector<bool> seen(static_cast<size_t>(N), false);
  run.permutation = true;
  for (const int32_t id : identities) {
    if (id < 0 || id >= N || seen[static_cast<size_t>(id)]) {
      run.permutation = false;
      break;
    }
    seen[static_cast<size_t>(id)] = true;
  }
  run.inOrder =
      !run.strayed && run.permutation && adversary.inOrder(identities.data());
  run.input = adversary.input();
  return run;
}

std::optional<std::vector<int32_t>> adversaryInput(int32_t N) {
  AdversaryRun run = runAdversary(N);
  if (run.strayed) return std::nullopt;
  return std::move(run.input);
}
#endif
