// The sort kernel as the verdict builds it around a body: the same public
// counters, clock and order check, and primitives that also report each
// call to the verdict's tallies and shadow (verdict_tallies.cpp), which
// this translation unit, where the body is compiled, cannot touch.
#include "verdict_kernel.h"

#include <chrono>

#include "sort_kernel.h"

// The body, after the primitives' declarations.
#include "include_sort_body.h"

int64_t swapCount = 0;
int64_t copyCount = 0;
int64_t compareCount = 0;
double time_span = 0.0;

int32_t myCompare(int32_t a, int32_t b) {
  ++compareCount;
  verdict::compared();
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  ++swapCount;
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
  verdict::swapped(arr, i, j);
}

void myCopy(int32_t* arr, int32_t i, int32_t j) {
  ++copyCount;
  arr[j] = arr[i];
  verdict::copied(arr, j);
}

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  ++copyCount;
  to[j] = from[i];
  verdict::copied(to, j);
}

void mySort(int32_t* a, int32_t N) {
  const auto start_time = std::chrono::steady_clock::now();
  sortBody(a, N);
  const auto end_time = std::chrono::steady_clock::now();
  time_span = std::chrono::duration<double>(end_time - start_time).count();
}

bool isSortedAscending(const int32_t* a, int32_t N) {
  for (int32_t i = 0; i + 1 < N; ++i) {
    if (a[i] > a[i + 1]) return false;
  }
  return true;
}
