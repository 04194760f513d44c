// What the verdict sorts besides the powers of two: every size from 0 to a
// small bound, a fixed set of other sizes (primes and 2^k ± 1), the sizes
// a user adds, and the exhaustive families (every permutation of a few
// values, every sequence of 0 and 1), with the identities by which a
// failure names an array and --case sorts it again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verdict {

// Every size from 0 to this is sorted on every named input: where a
// sort's small cases and its cutoffs live.
inline constexpr int64_t kEverySizeUpTo = 33;
// The other sizes reach this on the sweep's random input, and
// kOtherSizesOfInputsUpTo on the other inputs, where a quadratic sort
// meets its worst case at each of them.
inline constexpr int64_t kOtherSizesUpTo = int64_t{1} << 17;
inline constexpr int64_t kOtherSizesOfInputsUpTo = 4096;
// Every permutation of 1..n up to this n, and every sequence of 0 and 1
// up to kZeroOneUpTo values.
inline constexpr int32_t kPermutationsUpTo = 8;
inline constexpr int32_t kZeroOneUpTo = 12;

// The fixed set of other sizes, ascending: 2^k - 1 and 2^k + 1 above
// kEverySizeUpTo and up to kOtherSizesUpTo, and primes between them drawn
// from a fixed seed over the logarithm of the size, more of them small;
// none a power of two.
std::vector<int64_t> otherSizes();

// The arrays of the exhaustive families, in order: every permutation of
// 1..n for n = 0 … kPermutationsUpTo (in lexicographic order), then every
// sequence of 0 and 1 of n = 0 … kZeroOneUpTo values.
std::vector<std::vector<int32_t>> exhaustiveArrays();

// How many permutations and sequences of 0 and 1 exhaustiveArrays() holds.
int64_t exhaustivePermutations();
int64_t exhaustiveZeroOnes();

// "values 3, 2, 1": the identity of an array given by its values, as a
// failure names it and --case takes it.
std::string valuesIdentity(std::span<const int32_t> values);

// The values of an identity "values v, v, ..." (at most kLongestValues of
// them, each an int32_t; "values" alone is the empty array), or none.
inline constexpr size_t kLongestValues = 4096;
std::optional<std::vector<int32_t>> parseValues(std::string_view identity);

}  // namespace verdict
