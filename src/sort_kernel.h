// The sort kernel: the run-wide counters and time, the counted primitives
// through which a sort body does its work, the timed sort routine and the
// order check.
//
// Benchmarking your own sort: write a source file that defines sortBody() as
// declared below (including this header is optional), then configure with
// -DSORT_BODY=<that file>. The build compiles it once, in a translation unit
// of its own, and links it with the primitives and mySort() through
// link-time optimisation where the build optimises, so that mySort() times
// exactly that body and nothing else, and the counted primitives inline
// into it.
#pragma once

#include <cstdint>

// Run-wide counters, 0 at program start. Each counted primitive adds one to
// its own counter; printStats() clears swapCount and compareCount after every
// statistics block, copyCount counts over the whole run.
extern int64_t swapCount;
extern int64_t copyCount;
extern int64_t compareCount;

// Elapsed seconds of the latest mySort() call, 0 before the first.
extern double time_span;

// Counts one comparison and returns 1 if a > b, -1 if a < b, 0 if equal.
int32_t myCompare(int32_t a, int32_t b);

// Counts one exchange and swaps arr[i] and arr[j]; i == j still counts.
void arrSwap(int32_t* arr, int32_t i, int32_t j);

// Counts one copy and sets arr[j] to arr[i]; arr[i] keeps its value.
void myCopy(int32_t* arr, int32_t i, int32_t j);

// Counts one copy and sets to[j] to from[i]: a copy between two arrays,
// such as the work array and a sort's buffer (or a single held value).
void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j);

// A body that sorts with a library (std::sort, say), its comparator calling
// myCompare(), counts its comparisons but cannot count its moves: it says
// so with a line of its own, `SORTBENCH_REFERENCE_SORT;`, and is checked
// as a reference, by its result and its comparisons, not by its moves.
namespace sortbench {

template <typename = void>
inline constexpr bool kReferenceSort = false;

}  // namespace sortbench
#define SORTBENCH_REFERENCE_SORT \
  template <>                    \
  inline constexpr bool sortbench::kReferenceSort<void> = true

// A body that sorts without comparing (a radix, counting or bucket sort)
// says so with `SORTBENCH_NON_COMPARISON_SORT;`: it is checked by every
// rule but the bound on its comparisons.
namespace sortbench {

template <typename = void>
inline constexpr bool kNonComparisonSort = false;

}  // namespace sortbench
#define SORTBENCH_NON_COMPARISON_SORT \
  template <>                         \
  inline constexpr bool sortbench::kNonComparisonSort<void> = true

// The sort under test: sorts a[0..N-1] into non-decreasing order in place,
// reporting its work through myCompare(), arrSwap() and myCopy(). Plain reads
// of a[i] are free; every write should go through arrSwap() or myCopy().
void sortBody(int32_t* a, int32_t N);

// Runs sortBody(a, N) between two readings of the monotonic clock and stores
// the elapsed seconds in time_span.
void mySort(int32_t* a, int32_t N);

// Returns whether a[0..N-1] is in non-decreasing order; true for N <= 1.
// Reads the array only and counts nothing.
bool isSortedAscending(const int32_t* a, int32_t N);
