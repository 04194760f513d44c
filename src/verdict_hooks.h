// What the runner's variant of the sort kernel keeps in place of the public
// counters, out of the body's reach (it is defined in the variant's own
// translation unit, where the body cannot name its state): the tallies
// of its primitives, the comparisons among them that could inform, and a
// shadow of the work array to which every counted exchange and copy that
// lands in it is applied.
#pragma once

#include <cstdint>
#include <vector>

namespace verdict {

struct Tallies {
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  // The comparisons, among those of a watched sort, that could tell
  // something about the order: of two values of the input, and, when the
  // input's values are all distinct, of two different ones. Not part of ==.
  int64_t informative = 0;
  bool operator==(const Tallies& other) const {
    return compares == other.compares && swaps == other.swaps &&
           copies == other.copies;
  }
};

// The calls of myCompare(), arrSwap() and myCopy() since the program
// started, whatever the public counters say.
Tallies tallies();

// From now on, the counted moves that land in work[0..N-1] are applied to
// a shadow that starts as a copy of it, and a comparison counts as
// informative by the values work holds now (the input); until unwatch().
void watch(const int32_t* work, int32_t N);
void unwatch();

// The shadow: what the counted moves made of the work array.
const std::vector<int32_t>& shadow();

}  // namespace verdict
