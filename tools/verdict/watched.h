// One sort of the body, watched: on a copy of its input in a work array
// guarded against running off its end, through mySort(), with the public
// counters, the primitives' own tallies and the shadow of the counted
// moves taken around it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "verdict_hooks.h"

namespace verdict {

// What one sort did.
struct Sorted {
  std::vector<int32_t> result;
  int64_t compares = 0;  // as the public counters say
  int64_t swaps = 0;
  int64_t copies = 0;
  Tallies tallies;  // as the primitives counted
  std::vector<int32_t> shadow;
  double seconds = 0;
};

// Sorts a copy of input with the body, through mySort(), watching it, as
// the input named name (for the guards, which say what was being sorted);
// then clears compareCount and swapCount, as each statistics block does.
Sorted sortWatched(const std::vector<int32_t>& input, std::string_view name);

}  // namespace verdict
