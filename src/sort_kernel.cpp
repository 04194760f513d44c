#include "sort_kernel.h"

#include <chrono>

// The sort body chosen at configure time is compiled into this translation
// unit, so the optimiser sees it beside mySort(): an empty body leaves nothing
// between the two clock readings, and the counted primitives inline into it.
#include "include_sort_body.h"

// Not in an anonymous namespace: from there a sortBody of the body's own
// anonymous namespace would hide the declared one instead of making the
// name ambiguous.
namespace body_signature {

// Takes the address of one function; T only makes the call dependent.
template <typename T, typename F>
void takesOneFunction(F* /*function*/) {}

// Whether the name sortBody means one function alone after the body: the
// one that sort_kernel.h declares and mySort() calls. A body that defines
// sortBody with other parameters, in any namespace that this one sees,
// adds a second function, which mySort() would not call, and the name's
// address becomes ambiguous, which makes this false at compile time.
template <typename T>
concept SortBodyIsTheDeclaredOne = requires {
  takesOneFunction<T>(&sortBody);
};

}  // namespace body_signature

static_assert(body_signature::SortBodyIsTheDeclaredOne<void>,
              SORTBENCH_SORT_BODY_NAME
              " must define void sortBody(int32_t* a, int32_t N), and no "
              "other function called sortBody");

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

namespace {

// A program's timing twin is built with SORTBENCH_UNCOUNTED: its primitives
// do the same operations without counting them, so that its times are
// those of the sort alone.
#ifdef SORTBENCH_UNCOUNTED
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;
#endif

}  // namespace

int32_t myCompare(int32_t a, int32_t b) {
  if constexpr (kCounting) ++compareCount;
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  if constexpr (kCounting) ++swapCount;
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  if constexpr (kCounting) ++copyCount;
  arr[j] = arr[i];
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  if constexpr (kCounting) ++copyCount;
  to[j] = from[i];
}

namespace {

// Reads the monotonic clock (clock_gettime with CLOCK_MONOTONIC) in
// nanoseconds.
int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void mySort(int32_t* a, int32_t N) {
  const int64_t start_time = monotonicNanoseconds();
  sortBody(a, N);
  const int64_t end_time = monotonicNanoseconds();
  time_span = static_cast<double>(end_time - start_time) / 1e9;
}

bool isSortedAscending(const int32_t* a, int32_t N) {
  for (int32_t i = 0; i + 1 < N; ++i) {
    if (a[i] > a[i + 1]) return false;
  }
  return true;
}
