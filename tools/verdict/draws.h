// What the verdict draws from the seed of its run: the seed itself, from
// the operating system, and from it the variant of the named inputs, the
// sizes added to the fixed ones, the arrays of the adversary's probe and
// the values of the adversary's input. The same seed draws the same of
// each, so that --seed sorts the same arrays again; a body cannot know
// them before it is run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace verdict {

// How many sizes a run draws in each of its two ranges (above the every
// size of kEverySizeUpTo and below kOtherSizesOfInputsUpTo, where every
// input meets them; and from there to kOtherSizesUpTo, where random
// does): half of them even, half odd, none a power of two nor one of the
// fixed other sizes, so that a sort wrong at sizes of one parity or one
// form cannot pass by the fixed ones alone.
inline constexpr int kDrawnPerRange = 4;

// A seed from the operating system's random source.
uint64_t systemSeed();

// The variant of the named inputs' generator that a run of seed sorts:
// never 0, which is the sweep's own data.
uint64_t inputVariant(uint64_t seed);

// The sizes a run of seed adds to the fixed ones, ascending.
std::vector<int64_t> drawnSizes(uint64_t seed);

// N distinct values for the adversary's probe at N: a random increasing
// relabelling of the ranks 0..N-1 into 1..2N, in a random order.
std::vector<int32_t> probeArray(uint64_t seed, int64_t N);

// The values ranks (a permutation of 1..N) relabelled at random but in
// the same order: distinct values of 1..2N, the smallest where ranks has 1.
std::vector<int32_t> relabelled(uint64_t seed, std::span<const int32_t> ranks);

}  // namespace verdict
