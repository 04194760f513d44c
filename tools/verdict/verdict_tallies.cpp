#include <cstddef>

#include "verdict_kernel.h"

namespace verdict {

namespace {

Tallies counted;
const int32_t* watched = nullptr;
int32_t watchedSize = 0;
std::vector<int32_t> moved;

// The shadow's copy of the value now at p, when p lies in the work array.
void follow(const int32_t* p) {
  if (watched == nullptr || p < watched || p >= watched + watchedSize) return;
  moved[static_cast<size_t>(p - watched)] = *p;
}

}  // namespace

Tallies tallies() { return counted; }

void watch(const int32_t* work, int32_t N) {
  watched = work;
  watchedSize = N;
  moved.assign(work, work + N);
}

void unwatch() { watched = nullptr; }

const std::vector<int32_t>& shadow() { return moved; }

void compared() { ++counted.compares; }

void swapped(const int32_t* arr, int32_t i, int32_t j) {
  ++counted.swaps;
  follow(arr + i);
  follow(arr + j);
}

void copied(const int32_t* to, int32_t j) {
  ++counted.copies;
  follow(to + j);
}

}  // namespace verdict
