// The run-time modes of the kernel's primitives, shared by its variants: the
// adversary answering myCompare(), and the recorder of a trace (trace.h).
// A variant holds a pointer to the mode in use, null the rest of the time;
// its primitives test it once and leave the work to the functions here,
// which are kept out of line so that the test is all that a primitive
// inlined into the body carries of them. In a mode a primitive counts
// nothing: the program's counters and tallies see only its ordinary sorts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "adversary.h"
#include "monotonic_clock.h"
#include "sort_kernel.h"
#include "trace.h"

namespace sortbench_kernel {

struct Mode {
  adversary::Adversary* adversary = nullptr;      // answers the comparisons
  sortbench_trace::Recorder* recorder = nullptr;  // or records every call
};

// The comparison of a and b as the primitives answer it.
inline int32_t order(int32_t a, int32_t b) {
  return a > b ? 1 : a < b ? -1 : 0;
}

[[gnu::cold, gnu::noinline]] inline int32_t compareIn(const Mode& mode,
                                                      int32_t a, int32_t b) {
  if (mode.adversary != nullptr) return mode.adversary->compare(a, b);
  const int32_t result = order(a, b);
  if (mode.recorder != nullptr) mode.recorder->compare(a, b, result);
  return result;
}

[[gnu::cold, gnu::noinline]] inline void swapIn(const Mode& mode, int32_t* arr,
                                                int32_t i, int32_t j) {
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
  if (mode.recorder != nullptr) mode.recorder->swap(arr, i, j);
}

[[gnu::cold, gnu::noinline]] inline void copyIn(const Mode& mode,
                                                const int32_t* from, int32_t i,
                                                int32_t* to, int32_t j) {
  to[j] = from[i];
  if (mode.recorder != nullptr) mode.recorder->copy(from, i, to, j, to[j]);
}

// Sorts a copy of start with the body, the adversary answering its
// comparisons through active, and says what came of it.
inline AdversaryRun runAgainstAdversary(const Mode*& active,
                                        std::span<const int32_t> start) {
  std::vector<int32_t> labels(start.begin(), start.end());
  std::sort(labels.begin(), labels.end());
  adversary::Adversary adversary(labels);
  const auto N = static_cast<int32_t>(start.size());
  Mode mode;
  mode.adversary = &adversary;
  std::vector<int32_t> a(start.begin(), start.end());
  active = &mode;
  sortBody(a.data(), N);
  active = nullptr;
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

// The identities 0..N-1, in order: the adversary's start by default.
inline std::vector<int32_t> identities(int32_t N) {
  std::vector<int32_t> ids(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) ids[static_cast<size_t>(i)] = i;
  return ids;
}

// Sorts a[0..N-1] with the body, recorder recording every call through
// active.
inline void traceThrough(const Mode*& active, int32_t* a, int32_t N,
                         sortbench_trace::Recorder& recorder) {
  Mode mode;
  mode.recorder = &recorder;
  active = &mode;
  sortBody(a, N);
  active = nullptr;
}

// What every variant's mySort() does: the body between two readings of the
// monotonic clock, the elapsed seconds into time_span.
inline void timedSort(int32_t* a, int32_t N) {
  const int64_t start_time = monotonic_clock::nanoseconds();
  sortBody(a, N);
  const int64_t end_time = monotonic_clock::nanoseconds();
  time_span = static_cast<double>(end_time - start_time) / 1e9;
}

// What every variant's isSortedAscending() does.
inline bool inOrder(const int32_t* a, int32_t N) {
  for (int32_t i = 0; i + 1 < N; ++i) {
    if (a[i] > a[i + 1]) return false;
  }
  return true;
}

}  // namespace sortbench_kernel
