// What the verdict's variant of the sort kernel keeps besides the public
// counters, out of the body's reach (it is defined after the body, in the
// body's own translation unit, where the body cannot name it): the tallies
// of its primitives, and a shadow of the work array to which every counted
// exchange and copy that lands in it is applied.
#pragma once

#include <cstdint>
#include <vector>

namespace verdict {

struct Tallies {
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  bool operator==(const Tallies&) const = default;
};

// The calls of myCompare(), arrSwap() and myCopy() since the program
// started, whatever the public counters say.
Tallies tallies();

// From now on, the counted moves that land in work[0..N-1] are applied to
// a shadow that starts as a copy of it; until unwatch().
void watch(const int32_t* work, int32_t N);
void unwatch();

// The shadow: what the counted moves made of the work array.
const std::vector<int32_t>& shadow();

}  // namespace verdict
