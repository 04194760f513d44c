// The runner's side of following where each value came from
// (verdict_origins.h): started before a watched sort, read after it.
#pragma once

#include <cstdint>
#include <span>

#include "traits.h"

namespace verdict {

// Inputs above this size are not followed: the sizes of the inputs with
// equal values that the verdict sorts are at most this.
inline constexpr int32_t kLargestFollowed = 16384;

// Follows the moves of the sort of input, held at work, when input has
// two equal values and at most kLargestFollowed of them; until
// orderOfOrigins().
void watchOrigins(const int32_t* work, std::span<const int32_t> input);

// Stops following, and says whether the equal values of the input ended
// in their order in work (the sorted array); kNotFollowed when they were
// not followed.
Traits orderOfOrigins();

}  // namespace verdict
