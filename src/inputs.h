// Named inputs for a sort: the table of patterns with the definitions shown
// to users, their generators, and the Bentley-McIlroy certification cases.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inputs {

// The named inputs, in the order of kInputs.
enum class Pattern {
  kRandom,
  kSorted,
  kReversed,
  kEqual,
  kFewUnique,
  kOrganPipe,
  kSawtooth,
  kMostlySorted,
  kZipf,
  kPermutation,
  kExtremes,
  kAdversary
};
inline constexpr int kPatternCount = 12;

// few_unique draws from this many values: each then repeats about N/16
// times, the many equal keys on which naive partitioning degrades.
inline constexpr int64_t kFewUniqueValues = 16;

// mostly_sorted swaps N / kMostlySortedDivisor pairs of positions (at least
// one), which displaces about 1% of them: enough to defeat a check for
// sorted input, few enough to leave long sorted runs.
inline constexpr int64_t kMostlySortedDivisor = 200;

// A named input: its pattern, its name on the command line, the one-line
// definition shown to users, and whether generate() builds it (adversary is
// built by the kernel while the sort runs, from the sort's own comparisons).
struct Input {
  Pattern pattern;
  std::string_view name;
  std::string_view definition;
  bool generated;
};

inline constexpr std::array<Input, kPatternCount> kInputs{{
    {Pattern::kRandom, "random",
     "uniform values in 1..N: the sweep's own rand() % N + 1 (variants 1, 2, "
     "… draw the same distribution from another generator)",
     true},
    {Pattern::kSorted, "sorted", "1, 2, …, N", true},
    {Pattern::kReversed, "reversed", "N, N-1, …, 1", true},
    {Pattern::kEqual, "equal", "1, 1, …, 1", true},
    {Pattern::kFewUnique, "few_unique",
     "each value at random one of 16 values spread evenly over 1..N (one of "
     "1..N when N < 16)",
     true},
    {Pattern::kOrganPipe, "organ_pipe",
     "1, 2, …, ceil(N/2), then descending back to 1", true},
    {Pattern::kSawtooth, "sawtooth",
     "ascending runs 1, 2, …, ceil(sqrt(N)), repeated (the last one cut "
     "short)",
     true},
    {Pattern::kMostlySorted, "mostly_sorted",
     "1, 2, …, N, then N/200 pairs of positions (at least one) swapped, "
     "both at random: about 1% of the positions displaced",
     true},
    {Pattern::kZipf, "zipf",
     "each value k in 1..N at random with probability proportional to 1/k "
     "(Zipf): small values are frequent",
     true},
    {Pattern::kPermutation, "permutation",
     "1, 2, …, N in a random order: every value distinct", true},
    {Pattern::kExtremes, "extremes",
     "each value at random one of INT32_MIN, INT32_MIN + 1, -N, -1, 0, 1, N, "
     "INT32_MAX - 1 and INT32_MAX: the ends of the range, negatives and "
     "duplicates of each",
     true},
    {Pattern::kAdversary, "adversary",
     "built while the sort runs by an adversary that answers its comparisons "
     "so as to make it work hardest",
     false},
}};

// The largest N that generate() fills: every value, up to N, fits int32_t.
inline constexpr int64_t kMaxSize = INT32_MAX;

// The entry of kInputs called name, or nullptr when there is none.
const Input* find(std::string_view name);

// The names of kInputs, in order.
std::array<std::string_view, kPatternCount> names();

// Fills a[0..N-1] with instance variant of the pattern at size N, values in
// 1..N (extremes: across the whole range of int32_t), the same at every
// call and on every platform, and returns true;
// returns false, writing nothing, for adversary or for N outside
// 0..kMaxSize. Patterns without randomness ignore variant. random with
// variant 0 is the sweep's data: r % N + 1 for the draws N - 2 … 2N - 3 of
// the unseeded glibc rand() stream, computed with glibc's random_r() on a
// private state (so rand() is left untouched) at the cost of N - 2 extra
// draws; zipf takes 8N bytes of scratch memory.
bool generate(Pattern pattern, int32_t* a, int64_t N, uint64_t variant = 0);

// The same for the input called name; false also when no input has it.
bool generate(std::string_view name, int32_t* a, int64_t N,
              uint64_t variant = 0);

// The Bentley-McIlroy certification set: for each n of kCertificationSizes,
// each m = 1, 2, 4, … below 2n, each distribution and each mode, one case of
// n values, and for n of kShiftedSizes the same case shifted below zero. m
// takes 8, 11, 11 and 12 values for the four sizes, so there are
// (42 + 20) × 5 × 6 = 1860 cases.
inline constexpr std::array<int32_t, 4> kCertificationSizes{100, 1023, 1024,
                                                            1025};
inline constexpr std::array<int32_t, 2> kShiftedSizes{100, 1025};

// The sequence x[0..n-1] that a case starts from; "random" is the module's
// own generator seeded from the distribution, m and n, so the modes of one
// sequence share it.
enum class Distribution {
  kSawtooth,  // x[i] = i % m
  kRand,      // x[i] = random % m
  kStagger,   // x[i] = (i*m + i) % n
  kPlateau,   // x[i] = min(i, m)
  kShuffle,   // x[i] = random % m ? (j += 2) : (k += 2), from j = 0, k = 1
};
inline constexpr std::array<std::string_view, 5> kDistributionNames{
    "sawtooth", "rand", "stagger", "plateau", "shuffle"};

// What a case makes of x.
enum class Mode {
  kCopy,          // x as is
  kReverse,       // x reversed
  kReverseFront,  // x[0..n/2-1] reversed, the rest as is
  kReverseBack,   // x[n/2..n-1] reversed, the rest as is
  kSorted,        // x in ascending order
  kDither,        // x[i] + i % 5
};
inline constexpr std::array<std::string_view, 6> kModeNames{
    "copy", "reverse", "reverse_front", "reverse_back", "sorted", "dither"};

// The largest n of a case: every value, at most 2n + 5, fits int32_t.
inline constexpr int32_t kMaxCaseSize = int32_t{1} << 29;

// One certification case; any 1 <= m <= INT32_MAX and 1 <= n <= kMaxCaseSize
// make a valid case, those of certificationCases() and others. A shifted
// case has every value of its unshifted one less 2n + 6: all below zero.
struct CertificationCase {
  Distribution distribution;
  int32_t m;
  Mode mode;
  int32_t n;
  bool shifted = false;
  friend bool operator==(const CertificationCase&,
                         const CertificationCase&) = default;
};

// Every case of the certification set, by n, then m, then distribution,
// then mode, then unshifted before shifted.
std::vector<CertificationCase> certificationCases();

// Whether c is a case of the certification set.
bool inCertificationSet(const CertificationCase& c);

// The case of the certification set nearest to c: the same distribution,
// mode and shift, the nearest n, then the nearest m (in factors of 2).
CertificationCase nearestCertificationCase(const CertificationCase& c);

// The text that identifies c, such as "plateau m=16 reverse_front n=1023"
// or "plateau m=16 reverse_front n=1023 shifted": distribution, m, mode and
// n, the numbers in decimal without leading zeros.
std::string identity(const CertificationCase& c);

// The valid case whose identity() is exactly text, or nothing when there is
// none.
std::optional<CertificationCase> parseIdentity(std::string_view text);

// The n values of case c, all non-negative (all negative when shifted),
// the same at every call and on every platform; assumes c is valid.
std::vector<int32_t> values(const CertificationCase& c);

}  // namespace inputs
