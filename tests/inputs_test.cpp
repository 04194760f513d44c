// The named inputs and the certification set against their definitions.
#include "inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

namespace {

using inputs::CertificationCase;
using inputs::Distribution;
using inputs::Mode;
using inputs::Pattern;

// 2^20 = 1048576 is a multiple of 16, and it is large enough for the statistical tolerances below
// to sit many standard deviations from the expected values.
constexpr int64_t kLarge = int64_t{1} << 20;

// N must not be negative, because it becomes the vector's length.
std::vector<int32_t> generated(Pattern pattern, int64_t N,
                               uint32_t variant = 0) {
  std::vector<int32_t> a(static_cast<size_t>(N));
  // The check is not fatal: a refused call marks the test failed but still returns the zeros the
  // vector started with, and the caller goes on.
  EXPECT_TRUE(inputs::generate(pattern, a.data(), N, variant));
  return a;
}

// Gives 1..N, the reference for the sorted pattern and for checking that a rearranged array has
// kept every value.
std::vector<int32_t> ascending(int64_t N) {
  std::vector<int32_t> a(static_cast<size_t>(N));
  std::iota(a.begin(), a.end(), 1);
  return a;
}

// counts[v]: how many times v occurs in a, for v in 0..N.
std::vector<int64_t> countsOf(const std::vector<int32_t>& a, int64_t N) {
  // One slot more than N, so that both 0 and N are valid indexes.
  std::vector<int64_t> counts(static_cast<size_t>(N) + 1);
  // A value above N, or a negative one that the cast turns into a huge index, makes at() throw
  // instead of counting outside the vector.
  for (const int32_t v : a) ++counts.at(static_cast<size_t>(v));
  return counts;
}

// Text that does not parse fails the test here and yields an empty vector, so the empty optional
// is not dereferenced.
std::vector<int32_t> caseValues(std::string_view text) {
  const std::optional<CertificationCase> c = inputs::parseIdentity(text);
  EXPECT_TRUE(c.has_value()) << text;
  return c ? inputs::values(*c) : std::vector<int32_t>{};
}

// Taken from the table's own flag, so the tests that loop over this list also cover a pattern
// added to the table later.
std::vector<Pattern> generatedPatterns() {
  std::vector<Pattern> patterns;
  for (const inputs::Input& input : inputs::kInputs) {
    if (input.generated) patterns.push_back(input.pattern);
  }
  return patterns;
}

// Uses the enum value as an index, which is right as long as kInputs keeps the order of Pattern;
// the first test below checks that.
std::string_view nameOf(Pattern pattern) {
  return inputs::kInputs[static_cast<size_t>(pattern)].name;
}

TEST(InputsTable, ListsThePatternsInOrderAndFindsThemByName) {
  const std::array<std::string_view, inputs::kPatternCount> expected{
      "random",     "sorted",      "reversed", "equal",
      "few_unique", "organ_pipe",  "sawtooth", "mostly_sorted",
      "zipf",       "permutation", "extremes", "adversary"};
  EXPECT_EQ(inputs::names(), expected);
  for (size_t i = 0; i < inputs::kInputs.size(); ++i) {
    const inputs::Input& input = inputs::kInputs[i];
    EXPECT_EQ(input.pattern, static_cast<Pattern>(i));
    // Compares addresses: find() must return the table's own entry, not an equal copy.
    EXPECT_EQ(inputs::find(input.name), &input);
    EXPECT_FALSE(input.definition.empty());
    EXPECT_EQ(input.generated, input.name != "adversary");
  }
  // Lookup is exact: another case, a trailing space or the beginning of a name finds nothing.
  for (const std::string_view unknown : {"", "Sorted", "sorted ", "organ"}) {
    EXPECT_EQ(inputs::find(unknown), nullptr) << unknown;
  }
}

TEST(Generate, RefusesAdversaryUnknownNamesAndBadSizesWritingNothing) {
  // Sorted, reversed or equal input of size 3 holds values from 1 to 3, so a 7 that is overwritten
  // would show in the comparison after the refused calls.
  std::vector<int32_t> a{7, 7, 7};
  EXPECT_FALSE(inputs::generate(Pattern::kAdversary, a.data(), 3));
  EXPECT_FALSE(inputs::generate("adversary", a.data(), 3));
  EXPECT_FALSE(inputs::generate("shuffled", a.data(), 3));
  EXPECT_FALSE(inputs::generate(Pattern::kSorted, a.data(), -1));
  // The buffer holds three values, so the size has to be refused before the first write.
  EXPECT_FALSE(
      inputs::generate(Pattern::kSorted, a.data(), inputs::kMaxSize + 1));
  EXPECT_EQ(a, (std::vector<int32_t>{7, 7, 7}));
  EXPECT_TRUE(inputs::generate("reversed", a.data(), 3));
  EXPECT_EQ(a, (std::vector<int32_t>{3, 2, 1}));
}

TEST(Generate, FillsExactlyNValuesInRangeTheSameAtEveryCall) {
  constexpr int32_t kGuard = -1;
  for (const Pattern pattern : generatedPatterns()) {
    // Covers the empty and one-element arrays, both sides of 16, where the sawtooth run grows from
    // 4 to 5 and few_unique has as many positions as values, and sizes on and off powers of two.
    for (const int64_t N : {0, 1, 2, 3, 15, 16, 17, 100, 1000, 1024, 4097}) {
      for (const uint32_t variant : {0u, 1u, 7u}) {
        SCOPED_TRACE(testing::Message() << nameOf(pattern) << " N=" << N
                                        << " variant=" << variant);
        // One guard on each side of the N values; generate() gets the address of the second
        // element. For N = 0 the two guards are neighbours and both must survive.
        std::vector<int32_t> guarded(static_cast<size_t>(N) + 2, kGuard);
        ASSERT_TRUE(inputs::generate(pattern, guarded.data() + 1, N, variant));
        EXPECT_EQ(guarded.front(), kGuard);
        EXPECT_EQ(guarded.back(), kGuard);
        const std::vector<int32_t> a(guarded.begin() + 1, guarded.end() - 1);
        // extremes is left out because its values reach far beyond 1..N; its own test lists them.
        if (pattern != Pattern::kExtremes) {
          EXPECT_TRUE(std::all_of(a.begin(), a.end(),
                                  [N](int32_t v) { return v >= 1 && v <= N; }));
        }
        // The second call fills a buffer of zeros instead of guards, so equality also shows that
        // the result does not depend on what the buffer held, nor on state left by the first call.
        EXPECT_EQ(generated(pattern, N, variant), a);
      }
    }
  }
}

// permutation holds every value of 1..N once; extremes the ends of the
// int32_t range, negatives and duplicates of each, in changing positions.
TEST(Generate, PermutationAndExtremesAreTheirDefinitions) {
  for (const int64_t N : {0, 1, 2, 9, 1000}) {
    // Sorting removes the order, so equality with 1..N proves that no value is missing or doubled.
    // For N = 0 both sides are empty.
    std::vector<int32_t> p = generated(Pattern::kPermutation, N, 0);
    std::sort(p.begin(), p.end());
    std::vector<int32_t> identity(static_cast<size_t>(N));
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(p, identity) << N;
  }
  EXPECT_NE(generated(Pattern::kPermutation, 1000, 0),
            generated(Pattern::kPermutation, 1000, 1));
  const std::vector<int32_t> e = generated(Pattern::kExtremes, 4096, 0);
  const std::set<int32_t> seen(e.begin(), e.end());
  // The sets must be equal, so a tenth value fails as surely as a missing one. -4096 and 4096 have
  // the magnitude of N here.
  EXPECT_EQ(seen, (std::set<int32_t>{INT32_MIN, INT32_MIN + 1, -4096, -1, 0, 1,
                                     4096, INT32_MAX - 1, INT32_MAX}));
  EXPECT_NE(e, generated(Pattern::kExtremes, 4096, 1));
}

TEST(Generate, OnlyTheRandomPatternsDependOnTheVariant) {
  const std::set<Pattern> random{Pattern::kRandom,       Pattern::kFewUnique,
                                 Pattern::kMostlySorted, Pattern::kZipf,
                                 Pattern::kPermutation,  Pattern::kExtremes};
  for (const Pattern pattern : generatedPatterns()) {
    SCOPED_TRACE(nameOf(pattern));
    const std::vector<int32_t> v0 = generated(pattern, 1024, 0);
    const std::vector<int32_t> v1 = generated(pattern, 1024, 1);
    const std::vector<int32_t> v2 = generated(pattern, 1024, 2);
    const bool isRandom = random.contains(pattern);
    // Checks both directions: a random pattern must differ between variants, a fixed one must not.
    // Comparing 1 with 2 as well catches a variant that merely counts as zero or not zero.
    EXPECT_EQ(v0 != v1, isRandom);
    EXPECT_EQ(v0 != v2, isRandom);
    EXPECT_EQ(v1 != v2, isRandom);
  }
}

TEST(Generate, FixedPatternsAreTheirDefinitions) {
  struct Expected {
    Pattern pattern;
    std::vector<int32_t> values;
  };
  // N is the length of each list. A sawtooth of 5 has runs of ceil(sqrt(5)) = 3, giving 1 2 3 1 2;
  // one of 10 has runs of 4. The random patterns appear here just at sizes where a single result
  // is possible.
  const std::vector<Expected> table{
      {Pattern::kSorted, {1}},
      {Pattern::kSorted, {1, 2, 3, 4, 5}},
      {Pattern::kReversed, {5, 4, 3, 2, 1}},
      {Pattern::kEqual, {1, 1, 1, 1}},
      {Pattern::kOrganPipe, {1}},
      {Pattern::kOrganPipe, {1, 1}},
      {Pattern::kOrganPipe, {1, 2, 3, 2, 1}},
      {Pattern::kOrganPipe, {1, 2, 3, 3, 2, 1}},
      {Pattern::kSawtooth, {1}},
      {Pattern::kSawtooth, {1, 2}},
      {Pattern::kSawtooth, {1, 2, 1, 2}},
      {Pattern::kSawtooth, {1, 2, 3, 1, 2}},
      {Pattern::kSawtooth, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {Pattern::kSawtooth, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2}},
      // The only swap of two positions, whatever the variant.
      {Pattern::kMostlySorted, {2, 1}},
      {Pattern::kMostlySorted, {1}},
      {Pattern::kRandom, {1}},
      {Pattern::kFewUnique, {1}},
      {Pattern::kZipf, {1}},
  };
  for (const Expected& e : table) {
    for (const uint32_t variant : {0u, 3u}) {
      EXPECT_EQ(generated(e.pattern, std::ssize(e.values), variant), e.values)
          << nameOf(e.pattern) << " variant=" << variant;
    }
  }
  // An odd size above a power of two, so the end of the array does not fall on a round block
  // boundary.
  const int64_t N = kLarge + 3;
  std::vector<int32_t> sorted = ascending(N);
  EXPECT_EQ(generated(Pattern::kSorted, N), sorted);
  std::reverse(sorted.begin(), sorted.end());
  EXPECT_EQ(generated(Pattern::kReversed, N), sorted);
  EXPECT_EQ(generated(Pattern::kEqual, N), std::vector<int32_t>(N, 1));
}

TEST(Generate, SawtoothRunsAreCeilSqrtLong) {
  // The sizes lie at and next to perfect squares, where a rounding error in the square root would
  // change the run: 1000000 gives 1000, and one more gives 1001.
  const std::vector<std::pair<int64_t, int64_t>> runs{
      {15, 4},           {16, 4}, {17, 5}, {999'999, 1'000}, {1'000'000, 1'000},
      {1'000'001, 1'001}};
  for (const auto& [N, run] : runs) {
    const std::vector<int32_t> a = generated(Pattern::kSawtooth, N);
    for (int64_t i = 0; i < N; ++i) {
      // For N = 17 the run is 5, so the last index, 16, holds 16 % 5 + 1 = 2. The fatal check
      // stops at the first mismatch instead of reporting up to a million.
      ASSERT_EQ(a[static_cast<size_t>(i)], i % run + 1) << "N=" << N;
    }
  }
}

TEST(Generate, OrganPipeRisesToItsPeakThenFallsHoldingEachValueTwice) {
  for (const int64_t N : {kLarge, kLarge + 1}) {
    SCOPED_TRACE(N);
    const std::vector<int32_t> a = generated(Pattern::kOrganPipe, N);
    // The length of the rising part, and also the largest value: 3 for N = 5 (1 2 3 2 1) and 3 for
    // N = 6 (1 2 3 3 2 1).
    const int64_t peak = (N + 1) / 2;
    EXPECT_TRUE(std::is_sorted(a.begin(), a.begin() + peak));
    // Reads backwards from the end down to index peak, so ascending order here means that the
    // second part falls.
    EXPECT_TRUE(std::is_sorted(a.rbegin(), a.rend() - peak));
    const std::vector<int64_t> counts = countsOf(a, N);
    for (int64_t v = 1; v <= N; ++v) {
      // is_sorted accepts repeated neighbours, so the counts settle the rest: two of each value up
      // to the peak, except that an odd N has a single peak element.
      const bool oddPeak = N % 2 == 1 && v == peak;
      ASSERT_EQ(counts[static_cast<size_t>(v)], v > peak  ? 0
                                                : oddPeak ? 1
                                                          : 2)
          << v;
    }
  }
}

TEST(Generate, FewUniqueTakesTheSixteenSpreadValues) {
  // Every value k * N / 16 + 1, hand-computed for N = 100.
  const std::set<int32_t> of100{1,  7,  13, 19, 26, 32, 38, 44,
                                51, 57, 63, 69, 76, 82, 88, 94};
  // The product is divided, not N alone: k = 15 gives 1500 / 16 + 1 = 94, where 15 * (100 / 16) +
  // 1 would be 91. With 100 draws a value is missing about one time in forty, so this loop checks
  // membership and not completeness.
  for (const int32_t v : generated(Pattern::kFewUnique, 100)) {
    EXPECT_TRUE(of100.contains(v)) << v;
  }
  // For N = 1024 and 2^20 the values are 64k + 1 and 65536k + 1. A value is
  // missing with probability at most 16 (15/16)^N, below 1e-27: all appear.
  for (const int64_t N : {int64_t{1024}, kLarge}) {
    const double missing = 16 * std::pow(15.0 / 16.0, static_cast<double>(N));
    // Confirms the premise of the exact set comparison below, should a smaller N be added to the
    // loop.
    ASSERT_LT(missing, 1e-27);
    std::set<int32_t> spread;
    for (int32_t k = 0; k < 16; ++k) {
      // Dividing first is exact here because both sizes are multiples of 16; for N = 1024 the last
      // value is 15 * 64 + 1 = 961.
      spread.insert(static_cast<int32_t>(k * (N / 16) + 1));
    }
    for (const uint32_t variant : {0u, 1u}) {
      const std::vector<int32_t> a = generated(Pattern::kFewUnique, N, variant);
      EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()), spread)
          << "N=" << N << " variant=" << variant;
    }
  }
}

TEST(Generate, MostlySortedDisplacesAboutTwoPositionsPerMove) {
  // Counts the positions i that do not hold i + 1, the value sorted input has there.
  const auto displaced = [](const std::vector<int32_t>& a) {
    int64_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      count += a[i] != static_cast<int32_t>(i + 1);
    }
    return count;
  };
  // Below 400 one move: a swap of two different positions.
  for (const int64_t N : {3, 399}) {
    for (uint32_t variant = 0; variant < 32; ++variant) {
      EXPECT_EQ(displaced(generated(Pattern::kMostlySorted, N, variant)), 2)
          << "N=" << N << " variant=" << variant;
    }
  }
  // 2^20 / 200 = 5242 moves pick 10484 positions (1% of them); about
  // N (1 - e^(-10484/N)) = 10432 distinct ones, with a standard deviation
  // near 10, so at least 98% of the 10484 (10274) are displaced.
  constexpr int64_t kMoves = kLarge / 200;
  for (const uint32_t variant : {0u, 1u}) {
    std::vector<int32_t> a = generated(Pattern::kMostlySorted, kLarge, variant);
    const int64_t count = displaced(a);
    // A swap displaces at most two positions, and fewer when moves share one, so this bound holds
    // for any draws; the lower one is statistical.
    EXPECT_LE(count, 2 * kMoves);
    EXPECT_GE(count, 2 * kMoves * 98 / 100);
    // Swaps keep the values, so sorting must give back exactly 1..N.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, ascending(kLarge));
  }
}

TEST(Generate, ZipfValuesAreFrequentInInverseProportionToThemselves) {
  const std::vector<int32_t> a = generated(Pattern::kZipf, kLarge);
  const std::vector<int64_t> counts = countsOf(a, kLarge);
  // The index in counts is the value itself, so the most frequent value must be 1.
  EXPECT_EQ(std::max_element(counts.begin(), counts.end()) - counts.begin(), 1);
  double harmonic = 0;
  for (int64_t k = 1; k <= kLarge; ++k)
    harmonic += 1.0 / static_cast<double>(k);
  // Value 4 is expected 18150 times, with a standard deviation near 133: 5%
  // is more than six of them.
  for (int64_t k = 1; k <= 4; ++k) {
    const double expected =
        static_cast<double>(kLarge) / (static_cast<double>(k) * harmonic);
    EXPECT_NEAR(static_cast<double>(counts[static_cast<size_t>(k)]), expected,
                0.05 * expected)
        << "k=" << k;
  }
}

TEST(Generate, RandomVariantZeroIsTheSweepsRandStream) {
  // The sweep's draws, from the stream that the C standard defines for an
  // unseeded rand(). Taking them between the calls also shows that
  // generate() draws nothing from rand(): the stream would shift.
  std::srand(1);
  // One stream runs on through the sizes: N = 2 takes the first 2 draws, N = 4 the next 4, and N =
  // 8 starts after 6. So generate() has to return, for each of these N, the N draws that follow
  // the first N - 2.
  for (int64_t N = 2; N <= kLarge; N *= 2) {
    std::vector<int32_t> sweep(static_cast<size_t>(N));
    for (int32_t& v : sweep) {
      v = static_cast<int32_t>(static_cast<int64_t>(std::rand()) % N + 1);
    }
    ASSERT_EQ(generated(Pattern::kRandom, N), sweep) << "N=" << N;
  }
}

TEST(Generate, RandomVariantsAreUniform) {
  // N uniform draws from 1..N: mean (N + 1) / 2 with a standard deviation
  // near 296 for N = 2^20, and a fraction 1 - 1/e of the values present,
  // with a standard deviation near 0.0003.
  for (const uint32_t variant : {0u, 1u, 2u}) {
    SCOPED_TRACE(variant);
    const std::vector<int32_t> a = generated(Pattern::kRandom, kLarge, variant);
    // The 0.0 makes the sum a double; it reaches about 5.5e11, far beyond int32_t.
    const double mean =
        std::accumulate(a.begin(), a.end(), 0.0) / static_cast<double>(kLarge);
    // 3000 is about ten standard deviations. The mean alone would accept a constant array of
    // middle values, which the count of distinct values below rejects.
    EXPECT_NEAR(mean, (kLarge + 1) / 2.0, 3000);
    const std::vector<int64_t> counts = countsOf(a, kLarge);
    const double present =
        static_cast<double>(std::count_if(counts.begin(), counts.end(),
                                          [](int64_t c) { return c > 0; })) /
        static_cast<double>(kLarge);
    EXPECT_NEAR(present, 1 - std::exp(-1.0), 0.01);
  }
}

TEST(Certification, HasEveryCaseOnceEachIdentifiedByItsText) {
  // m takes 8, 11, 11 and 12 values for n = 100, 1023, 1024 and 1025; each
  // with 5 distributions and 6 modes; n = 100 and 1025 shifted too.
  const std::vector<CertificationCase> cases = inputs::certificationCases();
  // 62 combinations of m, n and shift times 30 make 1860 cases. The counts of m fit the powers of
  // two below 2n: 1 to 128 for n = 100, and 1 to 2048 for n = 1025. The check is fatal because
  // front(), cases[1] and back() need a filled list.
  ASSERT_EQ(cases.size(), (8u + 11u + 11u + 12u + 8u + 12u) * 5u * 6u);
  EXPECT_EQ(inputs::identity(cases.front()), "sawtooth m=1 copy n=100");
  EXPECT_EQ(inputs::identity(cases[1]), "sawtooth m=1 copy n=100 shifted");
  EXPECT_EQ(inputs::identity(cases.back()),
            "shuffle m=2048 dither n=1025 shifted");
  std::set<std::string> identities;
  for (const CertificationCase& c : cases) {
    const std::string text = inputs::identity(c);
    identities.insert(text);
    // The round trip through text must restore every field, since a case is reproduced from its
    // identity alone.
    EXPECT_EQ(inputs::parseIdentity(text), c) << text;
    EXPECT_TRUE(inputs::inCertificationSet(c)) << text;
    const std::vector<int32_t> x = inputs::values(c);
    EXPECT_EQ(std::ssize(x), c.n) << text;
    // Shifted, every value is its unshifted one less 2n + 6.
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [&](int32_t v) {
      // The sign tells the two kinds apart. The largest unshifted value comes from a shuffle that
      // draws just odd numbers and is then dithered: 2n + 1 + 4 = 2n + 5, which the shift takes to
      // -1.
      return c.shifted ? v < 0 : v >= 0;
    })) << text;
    if (c.shifted) {
      CertificationCase unshifted = c;
      unshifted.shifted = false;
      std::vector<int32_t> y = inputs::values(unshifted);
      for (int32_t& v : y) v -= 2 * c.n + 6;
      EXPECT_EQ(x, y) << text;
    }
  }
  // As many different texts as cases, so no case is listed twice and no two share an identity.
  EXPECT_EQ(identities.size(), cases.size());
}

// A case outside the set has a nearest case in it: the same distribution,
// mode and shift, the nearest n and m.
TEST(Certification, NamesTheNearestCaseOfTheSet) {
  // m = 3 is as far from 2 as from 4 and goes to 4. n is settled before m: 4096 becomes 1024, the
  // largest m for n = 1023. A shifted case at n = 1023 goes to 1025, because just 100 and 1025
  // have shifted cases.
  const std::vector<std::pair<std::string_view, std::string_view>> table{
      {"plateau m=3 copy n=101", "plateau m=4 copy n=100"},
      {"plateau m=16 copy n=1", "plateau m=16 copy n=100"},
      {"rand m=4096 sorted n=1023", "rand m=1024 sorted n=1023"},
      {"stagger m=1 dither n=1023 shifted",
       "stagger m=1 dither n=1025 shifted"},
      {"sawtooth m=128 reverse n=3000", "sawtooth m=128 reverse n=1025"},
  };
  for (const auto& [outside, nearest] : table) {
    const auto c = inputs::parseIdentity(outside);
    ASSERT_TRUE(c) << outside;
    EXPECT_FALSE(inputs::inCertificationSet(*c)) << outside;
    EXPECT_EQ(inputs::identity(inputs::nearestCertificationCase(*c)), nearest);
  }
}

TEST(Certification, HandCheckedCases) {
  // Stagger with m = 2 and n = 5 is 3i mod 5: 0 3 1 4 2; dither then adds i mod 5, giving 0 4 3 7
  // 6. For n = 5 the halves split at 2, so the middle element belongs to the back. Sizes this
  // small lie outside the certification set, yet values() builds them.
  const std::vector<std::pair<std::string_view, std::vector<int32_t>>> table{
      {"stagger m=2 copy n=5", {0, 3, 1, 4, 2}},
      {"stagger m=2 sorted n=5", {0, 1, 2, 3, 4}},
      {"stagger m=2 dither n=5", {0, 4, 3, 7, 6}},
      {"sawtooth m=3 copy n=7", {0, 1, 2, 0, 1, 2, 0}},
      {"sawtooth m=3 reverse n=7", {0, 2, 1, 0, 2, 1, 0}},
      {"sawtooth m=4 reverse_front n=5", {1, 0, 2, 3, 0}},
      {"sawtooth m=4 reverse_back n=5", {0, 1, 0, 3, 2}},
      {"plateau m=3 copy n=6", {0, 1, 2, 3, 3, 3}},
      {"plateau m=3 reverse_front n=6", {2, 1, 0, 3, 3, 3}},
      {"rand m=1 copy n=3", {0, 0, 0}},
      {"shuffle m=1 copy n=4", {3, 5, 7, 9}},
  };
  for (const auto& [text, expected] : table) {
    EXPECT_EQ(caseValues(text), expected) << text;
  }
}

TEST(Certification, RandomCasesFollowTheirDistributions) {
  const std::vector<int32_t> rand = caseValues("rand m=16 copy n=1024");
  EXPECT_EQ(std::set<int32_t>(rand.begin(), rand.end()).size(), 16u);
  EXPECT_EQ(*std::max_element(rand.begin(), rand.end()), 15);
  EXPECT_EQ(caseValues("rand m=16 copy n=1024"), rand);
  // The shorter case is not the beginning of the longer one, so the random draws depend on n as
  // well.
  EXPECT_NE(caseValues("rand m=16 copy n=1023"),
            std::vector<int32_t>(rand.begin(), rand.end() - 1));

  // shuffle: the even values are 2, 4, … and the odd ones 3, 5, …, in order.
  std::vector<int32_t> even{0};
  std::vector<int32_t> odd{1};
  for (const int32_t v : caseValues("shuffle m=2 copy n=1024")) {
    (v % 2 == 0 ? even : odd).push_back(v);
  }
  // More than the starting element, or the step check would pass without comparing anything.
  EXPECT_GT(even.size(), 1u);
  EXPECT_GT(odd.size(), 1u);
  for (const std::vector<int32_t>* run : {&even, &odd}) {
    for (size_t i = 1; i < run->size(); ++i) {
      EXPECT_EQ((*run)[i], (*run)[i - 1] + 2);
    }
  }
}

TEST(Certification, ModesRearrangeTheSameSequence) {
  for (const std::string_view distribution : inputs::kDistributionNames) {
    SCOPED_TRACE(distribution);
    const std::string prefix = std::string(distribution) + " m=64 ";
    // The copy mode is the base for the others. For rand and shuffle this works just because the
    // draws do not depend on the mode.
    const std::vector<int32_t> x = caseValues(prefix + "copy n=1025");
    std::vector<int32_t> y = x;
    std::reverse(y.begin(), y.end());
    EXPECT_EQ(caseValues(prefix + "reverse n=1025"), y);
    y = x;
    // 1025 / 2 = 512: the front half is positions 0 to 511, and the back half, one longer, starts
    // at 512.
    std::reverse(y.begin(), y.begin() + 512);
    EXPECT_EQ(caseValues(prefix + "reverse_front n=1025"), y);
    y = x;
    std::reverse(y.begin() + 512, y.end());
    EXPECT_EQ(caseValues(prefix + "reverse_back n=1025"), y);
    y = x;
    std::sort(y.begin(), y.end());
    EXPECT_EQ(caseValues(prefix + "sorted n=1025"), y);
    y = x;
    for (size_t i = 0; i < y.size(); ++i) y[i] += static_cast<int32_t>(i % 5);
    EXPECT_EQ(caseValues(prefix + "dither n=1025"), y);
  }
}

TEST(Certification, RefusesTextThatIsNotAnIdentity) {
  // Each entry breaks one rule: a missing part, a stray space, another case, another order, or a
  // malformed or out-of-range number. Refusing 016 and +16 keeps one text per case. 2147483648 is
  // one above the largest int32_t, and 536870913 one above 2^29.
  for (const std::string_view text : {"",
                                      "plateau",
                                      "plateau m=16 reverse_front",
                                      "plateau m=16 n=1023",
                                      "plateau m=16 reverse_front n=1023 ",
                                      " plateau m=16 copy n=5",
                                      "plateau  m=16 copy n=5",
                                      "Plateau m=16 copy n=5",
                                      "plateau m=16 Copy n=5",
                                      "plateau n=5 copy m=16",
                                      "plateau copy m=16 n=5",
                                      "plateau m=0 copy n=5",
                                      "plateau m=-1 copy n=5",
                                      "plateau m=016 copy n=5",
                                      "plateau m=+16 copy n=5",
                                      "plateau m=1x copy n=5",
                                      "plateau m= copy n=5",
                                      "plateau m=2147483648 copy n=5",
                                      "plateau m=16 copy n=0",
                                      "plateau m=16 copy n=536870913",
                                      "plateau m=16 copy n=5x",
                                      "plateau m=16 backwards n=5",
                                      "plateau m=16 copy N=5"}) {
    EXPECT_EQ(inputs::parseIdentity(text), std::nullopt) << '"' << text << '"';
  }
  // The largest accepted m and n together, each one below the refused values above.
  const std::string_view largest = "rand m=2147483647 copy n=536870912";
  ASSERT_TRUE(inputs::parseIdentity(largest));
  EXPECT_EQ(inputs::identity(*inputs::parseIdentity(largest)), largest);
}

// The guide's table of the inputs is the list that sortbench --inputs
// prints, row for row.
TEST(InputsTest, TheGuideDefinesEachInputAsTheProgramDoes) {
  std::ifstream guide(SORTBENCH_INPUTS_GUIDE);
  // Stops here if the guide cannot be opened, so the failure names the path and not a missing
  // table.
  ASSERT_TRUE(guide) << SORTBENCH_INPUTS_GUIDE;
  std::stringstream text;
  text << guide.rdbuf();
  std::string expected = "| input | definition |\n|---|---|\n";
  for (const inputs::Input& input : inputs::kInputs) {
    expected += "| `" + std::string(input.name) + "` | " +
                std::string(input.definition) + " |\n";
  }
  // The header and rows are searched for as one block, so a changed word, another order or an
  // extra row in between fails, while the text around the table is free.
  EXPECT_NE(text.str().find(expected), std::string::npos)
      << "docs/inputs.md should hold the table\n"
      << expected;
}

}  // namespace
