// The statistics of the compare tool against cases worked by hand: the
// signed-rank distribution of n ranks counted subset by subset, Walsh
// averages listed, Holm's steps written out, and bootstrap distributions
// whose quantiles follow from binomial probabilities.
#include "statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "splitmix.h"

namespace {

using Values = std::vector<double>;

// Standard normal numbers from a seed (splitmix64 and Box-Muller), for data
// of known median.
class Normal {
 public:
  explicit Normal(uint64_t seed) : random_(seed) {}

  double next() {
    const double u = (static_cast<double>(bits() >> 11) + 1) * 0x1p-53;
    const double v = static_cast<double>(bits() >> 11) * 0x1p-53;
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }

 private:
  uint64_t bits() { return random_.next(); }
  splitmix::Generator random_;
};

// count groups of size values each: a normal offset per group (sd
// between) plus normal noise (sd 1), so that all values have median 0.
std::vector<Values> clusteredNormal(Normal& normal, int count, int size,
                                    double between) {
  std::vector<Values> groups;
  for (int g = 0; g < count; ++g) {
    const double offset = between * normal.next();
    Values group;
    for (int v = 0; v < size; ++v) group.push_back(offset + normal.next());
    groups.push_back(group);
  }
  return groups;
}

TEST(StatisticsTest, MedianQuantileAndRelativeMad) {
  struct Case {
    Values values;
    double median, q25, relativeMad;
  };
  const std::vector<Case> cases{
      {{7}, 7, 7, 0},
      {{5, 1, 3}, 3, 2, 2.0 / 3},  // deviations 2, 2, 0
      // Sorted 1, 2, 3, 4: position 1 + 3/4 lies between 1 and 2.
      {{3, 1, 4, 2}, 2.5, 1.75, 0.4},  // deviations 0.5, 1.5, 1.5, 0.5
      // Deviations from 3 are 2, 1, 0, 1, 97: median 1.
      {{1, 2, 3, 4, 100}, 3, 2, 1.0 / 3},
      // Deviations 1, 0, 1, 0: median 0.5, a twentieth of 10.
      {{9, 10, 11, 10}, 10, 9.75, 0.05},
      {{0, 0, 1}, 0, 0, 0},  // median 0: no relative spread
      {{-4, -2, -3}, -3, -3.5, 1.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    EXPECT_DOUBLE_EQ(tools::median(c.values), c.median);
    EXPECT_EQ(tools::quantile(c.values, 0.5), tools::median(c.values));
    EXPECT_DOUBLE_EQ(tools::quantile(c.values, 0.25), c.q25);
    EXPECT_EQ(tools::quantile(c.values, 0),
              *std::min_element(c.values.begin(), c.values.end()));
    EXPECT_EQ(tools::quantile(c.values, 1),
              *std::max_element(c.values.begin(), c.values.end()));
    EXPECT_DOUBLE_EQ(tools::relativeMad(c.values), c.relativeMad);
  }
}

// Subsets of {1, ..., 5} by sum w (32 in all): w = 0, 1, 2 once each, 3 and
// 4 twice, 5 to 10 three times each, then symmetric about 7.5. For n = 3
// the eight subsets have sums 0, 1, 2, 3, 3, 4, 5, 6.
TEST(StatisticsTest, SignedRankExact) {
  struct Case {
    const char* what;
    Values d;
    double wPlus;
    size_t n;
    double p;
  };
  const std::vector<Case> cases{
      {"all positive", {1, 2, 3, 4, 5}, 15, 5, 2.0 / 32},
      {"all negative", {-1, -2, -3, -4, -5}, 0, 5, 2.0 / 32},
      // P(W+ >= 14) = P(W+ <= 1) = 2/32.
      {"one negative", {-1, 2, 3, 4, 5}, 14, 5, 2 * 2.0 / 32},
      // W+ = 1 + 3 + 5; P(W+ >= 9) = P(W+ <= 6) = (1+1+1+2+2+3+3)/32.
      {"alternating", {1, -2, 3, -4, 5}, 9, 5, 2 * 13.0 / 32},
      {"zeros dropped", {0, 1, 0, 2, 3, 4, -0.0, 5}, 15, 5, 2.0 / 32},
      // Ranks by magnitude 1, 2, 3; W+ = 1 + 3; P(W+ >= 4) = 3/8.
      {"unequal steps", {0.5, -1.5, 2.5}, 4, 3, 2 * 3.0 / 8},
      // W+ = 1 is the largest of {0, 1}: P(W+ >= 1) = 1/2, doubled.
      {"one difference", {3}, 1, 1, 1},
      {"all zero", {0, 0, 0}, 0, 0, 1},
      {"none", {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const tools::SignedRank test = tools::signedRank(c.d);
    EXPECT_TRUE(test.exact) << c.what;
    EXPECT_EQ(test.wPlus, c.wPlus) << c.what;
    EXPECT_EQ(test.n, c.n) << c.what;
    EXPECT_NEAR(test.p, c.p, 1e-15) << c.what;
  }
}

// Ties keep the exact distribution, of the mid-ranks as they are, so that
// quantised times never give a p below what n pairs can give.
TEST(StatisticsTest, SignedRankIsExactWithTies) {
  struct Case {
    const char* what;
    Values d;
    double wPlus;
    double p;
  };
  const std::vector<Case> cases{
      // Mid-ranks 1.5, 1.5, 3, 4; W+ = 8.5. Of the 16 sign patterns, the
      // positive ranks sum to 8.5 or more in three: {1.5, 3, 4} twice and
      // all four.
      {"tied pair", {-1, 1, 2, 3}, 8.5, 2 * 3.0 / 16},
      // Five ranks of 3: only the pattern with all positive reaches 15.
      {"all tied", {1, 1, 1, 1, 1}, 15, 2.0 / 32},
      // Three ranks of 2, one positive: W+ = 2; P(W+ <= 2) = 4/8.
      {"one of three", {-1, 1, -1}, 2, 1},
  };
  for (const Case& c : cases) {
    const tools::SignedRank test = tools::signedRank(c.d);
    EXPECT_TRUE(test.exact) << c.what;
    EXPECT_EQ(test.wPlus, c.wPlus) << c.what;
    EXPECT_NEAR(test.p, c.p, 1e-15) << c.what;
    EXPECT_GE(test.p, tools::smallestPairedP(test.n)) << c.what;
  }
}

TEST(StatisticsTest, SignedRankNormalApproximationAboveThirtyPairs) {
  // 31 untied: W+ = 496 - (3+6+...+30) = 331, mean 248, variance
  // 31*32*63/24 = 2604.
  Values upTo31;
  for (int i = 1; i <= 31; ++i) upTo31.push_back(i % 3 == 0 ? -i : i);
  const tools::SignedRank test = tools::signedRank(upTo31);
  EXPECT_FALSE(test.exact);
  EXPECT_EQ(test.wPlus, 331);
  EXPECT_EQ(test.n, 31u);
  EXPECT_NEAR(test.p, std::erfc(82.5 / std::sqrt(2604.0) / std::sqrt(2.0)),
              1e-12);
  // With ties: 32 values of magnitude 1, 24 of them positive: W+ = 24 x
  // 16.5 = 396, mean 264, variance 32*33*65/24 - (32^3 - 32)/48 = 2178.
  Values tied(32, 1.0);
  for (size_t i = 0; i < 8; ++i) tied[i] = -1;
  const tools::SignedRank withTies = tools::signedRank(tied);
  EXPECT_FALSE(withTies.exact);
  EXPECT_EQ(withTies.wPlus, 396);
  EXPECT_NEAR(withTies.p, std::erfc(131.5 / std::sqrt(2178.0) / std::sqrt(2.0)),
              1e-12);
}

// Thirty differences of magnitudes 1 to 30 against the same with the two
// smallest tied (2, 2, 3, ..., 30, both positive, so W+ is unchanged): a tie
// of two small ranks moves the exact p only a little.
TEST(StatisticsTest, TiesOfSmallRanksMoveTheExactPLittle) {
  const std::vector<std::vector<int>> negatives{
      {30, 29, 28, 13},              // W+ = 465 - 100
      {30, 29, 28, 27, 23},          // W+ = 465 - 137
      {30, 29, 28, 27, 26, 25, 15},  // W+ = 465 - 180
  };
  for (const std::vector<int>& negative : negatives) {
    Values untied;
    Values tied;
    for (int i = 1; i <= 30; ++i) {
      const bool minus =
          std::find(negative.begin(), negative.end(), i) != negative.end();
      untied.push_back(minus ? -i : i);
      tied.push_back((minus ? -1 : 1) * std::max(i, 2));
    }
    const tools::SignedRank exact = tools::signedRank(untied);
    const tools::SignedRank withTie = tools::signedRank(tied);
    SCOPED_TRACE(exact.wPlus);
    ASSERT_TRUE(exact.exact);
    ASSERT_TRUE(withTie.exact);
    EXPECT_EQ(withTie.wPlus, exact.wPlus);
    EXPECT_NEAR(withTie.p / exact.p, 1, 0.05);
  }
}

// The t distribution's two-sided tail against forms that need no
// incomplete beta (one and two degrees of freedom: 1 - 2 atan|t| / pi and
// 1 - |t| / sqrt(2 + t^2)) and against printed tables' 5% and 1% points.
TEST(StatisticsTest, StudentTailAgainstClosedFormsAndTables) {
  const double pi = std::acos(-1.0);
  for (const double t : {0.0, 0.3, 1.0, 2.5, 12.7, 60.0}) {
    EXPECT_NEAR(tools::studentTwoSided(t, 1), 1 - 2 * std::atan(t) / pi, 1e-12)
        << t;
    EXPECT_NEAR(tools::studentTwoSided(-t, 2), 1 - t / std::sqrt(2 + t * t),
                1e-12)
        << t;
  }
  struct Case {
    double t;
    double df;
    double p;
  };
  const std::vector<Case> cases{
      {2.570582, 5, 0.05},  {4.032143, 5, 0.01},  {2.228139, 10, 0.05},
      {3.169273, 10, 0.01}, {2.042272, 30, 0.05}, {1.983972, 100, 0.05},
      {2.776445, 4, 0.05},  {12.706205, 1, 0.05},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(tools::studentTwoSided(c.t, c.df), c.p, 1e-6) << c.t;
  }
}

// The one-sample t test: the mean over its standard error, with n - 1
// degrees of freedom, and the edges that have no spread.
TEST(StatisticsTest, StudentTTestsTheMeanAgainstZero) {
  // Mean 2, sample variance 2.5, standard error sqrt(2.5 / 5): t = 2 /
  // sqrt(0.5).
  const tools::StudentT shifted = tools::studentT(Values{0, 1, 2, 3, 4});
  EXPECT_NEAR(shifted.t, 2 / std::sqrt(0.5), 1e-12);
  EXPECT_EQ(shifted.n, 5u);
  EXPECT_NEAR(shifted.p, tools::studentTwoSided(2 / std::sqrt(0.5), 4), 1e-15);
  // Mirrored values give the same p with t of the other sign.
  const tools::StudentT mirrored = tools::studentT(Values{0, -1, -2, -3, -4});
  EXPECT_NEAR(mirrored.t, -shifted.t, 1e-12);
  EXPECT_NEAR(mirrored.p, shifted.p, 1e-15);
  // Centred on 0: t = 0, p = 1.
  EXPECT_NEAR(tools::studentT(Values{-2, -1, 0, 1, 2}).p, 1, 1e-12);
  EXPECT_EQ(tools::studentT(Values{3}).p, 1);
  EXPECT_EQ(tools::studentT(Values{}).p, 1);
  EXPECT_EQ(tools::studentT(Values{0, 0, 0}).p, 1);
  EXPECT_EQ(tools::studentT(Values{0.5, 0.5, 0.5}).p, 0);
}

TEST(StatisticsTest, SmallestPairedPAndPairsNeeded) {
  EXPECT_EQ(tools::smallestPairedP(0), 1);
  EXPECT_EQ(tools::smallestPairedP(1), 1);
  EXPECT_EQ(tools::smallestPairedP(2), 0.5);
  EXPECT_EQ(tools::smallestPairedP(5), 2.0 / 32);
  EXPECT_EQ(tools::smallestPairedP(10), 2.0 / 1024);
  EXPECT_EQ(tools::smallestPairedP(5000), 0);  // below the smallest double
  // The exact test with n differences of one sign gives that smallest p.
  Values d;
  for (size_t n = 1; n <= tools::kExactPairs; ++n) {
    d.push_back(static_cast<double>(n));
    EXPECT_EQ(tools::signedRank(d).p, tools::smallestPairedP(n)) << n;
  }

  struct Case {
    double alpha;
    size_t n;
  };
  const std::vector<Case> cases{
      {1, 0},     {0.5, 2}, {0.0625, 5},  // 2/32 exactly
      {0.05, 6},                          // 2/32 > 0.05 >= 2/64
      {0.01, 8},                          // 2/128 > 0.01 >= 2/256
      {0.005, 9},  // 0.05 over ten tests: 2/256 > 0.005 >= 2/512
      {1e-6, 21},  // 2^-19 > 1e-6 >= 2^-20 (2^20 = 1048576)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::pairsNeeded(c.alpha), c.n) << c.alpha;
  }
}

// Walsh averages of d = (-2, 1, 3, 4, 6, 10), row by row (d_i with d_j,
// j >= i):
//   -2: -2, -0.5, 0.5, 1, 2, 4
//    1: 1, 2, 2.5, 3.5, 5.5
//    3: 3, 3.5, 4.5, 6.5
//    4: 4, 5, 7
//    6: 6, 8
//   10: 10
// sorted: -2, -0.5, 0.5, 1, 1, 2, 2, 2.5, 3, 3.5, [3.5], 4, 4, 4.5, 5, 5.5,
// 6, 6.5, 7, 8, 10, median the 11th, 3.5. For n = 6, P(W+ <= w) for
// w = 0, 1, 2, 3 is 1, 2, 3, 5 in 64, so the interval from the k-th
// smallest to the k-th largest covers 62/64, 60/64, 58/64, 54/64 for
// k = 1, 2, 3, 4.
// For d = (1, 2, 4): Walsh averages 1, 1.5, 2, 2.5, 3, 4, median 2.25;
// P(W+ <= w) = 1/8, 2/8 for w = 0, 1: coverage 6/8, 4/8 for k = 1, 2.
TEST(StatisticsTest, HodgesLehmannWorkedByHand) {
  struct Case {
    Values d;
    double confidence, estimate, low, high, coverage;
  };
  const Values six{-2, 1, 3, 4, 6, 10};
  const Values three{1, 2, 4};
  const std::vector<Case> cases{
      {six, 0.90, 3.5, 0.5, 7, 58.0 / 64},
      {six, 0.90625, 3.5, 0.5, 7, 58.0 / 64},  // exactly reached
      {six, 0.93, 3.5, -0.5, 8, 60.0 / 64},
      {six, 0.95, 3.5, -2, 10, 62.0 / 64},
      {six, 0.99, 3.5, -2, 10, 62.0 / 64},  // beyond reach: the widest
      {six, 0.84, 3.5, 1, 6.5, 54.0 / 64},
      {three, 0.5, 2.25, 1.5, 3, 4.0 / 8},
      {three, 0.6, 2.25, 1, 4, 6.0 / 8},
      // Five values reach at most 1 - 2/32, from the least to the greatest.
      {{1, 2, 3, 4, 5}, 0.95, 3, 1, 5, 30.0 / 32},
      {{7}, 0.95, 7, 7, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.d) + " at " +
                 std::to_string(c.confidence));
    const tools::HodgesLehmann hl = tools::hodgesLehmann(c.d, c.confidence);
    EXPECT_EQ(hl.estimate, c.estimate);
    EXPECT_EQ(hl.low, c.low);
    EXPECT_EQ(hl.high, c.high);
    EXPECT_DOUBLE_EQ(hl.coverage, c.coverage);
  }
}

// Forty differences 1, ..., 40, beyond the exact limit: W+ has mean 410 and
// variance 40*41*81/24 = 5535, so k - 1/2 <= 410 - 1.95996 sqrt(5535) =
// 264.19 gives k = 264 and coverage 1 - 2 Phi((263.5 - 410) / 74.397) =
// 0.9511. Walsh sums i + j = s occur floor(s/2) times; through s = 32 there
// are 2 (1 + ... + 16) - 16 = 256, so the 257th to 272nd are 33/2, and the
// 264th largest is 41 - 16.5 by symmetry.
TEST(StatisticsTest, HodgesLehmannNormalApproximation) {
  Values d;
  for (int i = 1; i <= 40; ++i) d.push_back(i);
  const tools::HodgesLehmann hl = tools::hodgesLehmann(d, 0.95);
  EXPECT_EQ(hl.estimate, 20.5);
  EXPECT_EQ(hl.low, 16.5);
  EXPECT_EQ(hl.high, 24.5);
  EXPECT_NEAR(hl.coverage, 0.9511, 1e-4);
}

// Adding c to every difference adds c to the estimate and both bounds;
// negating them mirrors the interval. Checked for exact and normal sizes.
TEST(StatisticsTest, HodgesLehmannIsShiftAndSignEquivariant) {
  Normal normal(7);
  for (const int n : {2, 9, 30, 31, 60}) {
    Values d;
    for (int i = 0; i < n; ++i) d.push_back(normal.next());
    Values shifted;
    Values negated;
    for (const double v : d) {
      shifted.push_back(v + 0.75);
      negated.push_back(-v);
    }
    for (const double confidence : {0.8, 0.95}) {
      SCOPED_TRACE(std::to_string(n) + " at " + std::to_string(confidence));
      const tools::HodgesLehmann base = tools::hodgesLehmann(d, confidence);
      const tools::HodgesLehmann moved =
          tools::hodgesLehmann(shifted, confidence);
      const tools::HodgesLehmann mirrored =
          tools::hodgesLehmann(negated, confidence);
      EXPECT_NEAR(moved.estimate, base.estimate + 0.75, 1e-12);
      EXPECT_NEAR(moved.low, base.low + 0.75, 1e-12);
      EXPECT_NEAR(moved.high, base.high + 0.75, 1e-12);
      EXPECT_EQ(moved.coverage, base.coverage);
      EXPECT_NEAR(mirrored.estimate, -base.estimate, 1e-12);
      EXPECT_EQ(mirrored.low, -base.high);
      EXPECT_EQ(mirrored.high, -base.low);
      EXPECT_LE(base.low, base.estimate);
      EXPECT_LE(base.estimate, base.high);
      if (n >= 6) {
        EXPECT_GE(base.coverage, confidence);
      }
    }
  }
}

// Sorted p 0.005, 0.01, 0.03, 0.04 times 4, 3, 2, 1 are 0.02, 0.03, 0.06,
// 0.04; the running largest is 0.02, 0.03, 0.06, 0.06.
TEST(StatisticsTest, HolmWorkedByHand) {
  struct Case {
    Values p, adjusted;
  };
  const std::vector<Case> cases{
      {{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
      {{0.3}, {0.3}},
      {{0.5, 0.6}, {1, 1}},          // 2 * 0.5 capped, then not below it
      {{0.01, 0.01}, {0.02, 0.02}},  // equal p, equal adjusted p
      {{0.04, 0.001, 0.2}, {0.08, 0.003, 0.2}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> adjusted = tools::holm(c.p);
    ASSERT_EQ(adjusted.size(), c.adjusted.size());
    for (size_t i = 0; i < adjusted.size(); ++i) {
      EXPECT_NEAR(adjusted[i], c.adjusted[i], 1e-15)
          << ::testing::PrintToString(c.p) << " at " << i;
    }
  }
}

// The adjustment keeps the order of the p-values, never lowers one, and
// never exceeds 1 or m p.
TEST(StatisticsTest, HolmIsMonotone) {
  Normal normal(11);
  Values p;
  for (int i = 0; i < 40; ++i) p.push_back(std::erfc(std::abs(normal.next())));
  const std::vector<double> adjusted = tools::holm(p);
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_GE(adjusted[i], p[i]);
    EXPECT_LE(adjusted[i], std::min(1.0, 40 * p[i]));
    for (size_t j = 0; j < p.size(); ++j) {
      if (p[i] < p[j]) {
        EXPECT_LE(adjusted[i], adjusted[j]) << i << " " << j;
      }
    }
  }
}

// Bootstrap distributions known from the binomial law:
// - One group {0, 1}: a resample's median is 0, 0.5 or 1 with probability
//   1/4, 1/2, 1/4, so the 5% and 95% points are 0 and 1, the 30% and 70%
//   points both 0.5.
// - Nine groups, each twenty copies of one of 1, ..., 9: a resample's
//   median is the median of nine group draws. P(median <= 2) =
//   P(Bin(9, 2/9) >= 5) = 0.030, P(median <= 3) = P(Bin(9, 1/3) >= 5) =
//   0.145, so the 5% point is 3 and by symmetry the 95% point 7. Drawing
//   the 180 values alone, not by group, gives 4 to 6.
// - Any groups of one value each equal: no spread at all.
TEST(StatisticsTest, BootstrapWorkedByHand) {
  struct Case {
    const char* what;
    std::vector<Values> groups;
    double confidence, low, high;
  };
  std::vector<Values> labelled;
  for (int g = 1; g <= 9; ++g) labelled.emplace_back(20, g);
  const std::vector<Case> cases{
      {"two values, 90%", {{0, 1}}, 0.9, 0, 1},
      {"two values, 40%", {{0, 1}}, 0.4, 0.5, 0.5},
      {"nine groups", labelled, 0.9, 3, 7},
      {"equal values", {{4, 4, 4}, {4}, {4, 4}}, 0.95, 4, 4},
  };
  for (const Case& c : cases) {
    const tools::Interval interval =
        tools::bootstrapMedianInterval(c.groups, c.confidence, 1, 2000);
    EXPECT_EQ(interval.low, c.low) << c.what;
    EXPECT_EQ(interval.high, c.high) << c.what;
  }
}

TEST(StatisticsTest, BootstrapIsDeterministicAndContainsTheMedian) {
  Normal normal(3);
  const std::vector<Values> groups = clusteredNormal(normal, 6, 15, 1);
  Values pooled;
  for (const Values& group : groups) {
    pooled.insert(pooled.end(), group.begin(), group.end());
  }
  const double pooledMedian = tools::median(pooled);
  for (const uint64_t seed : {0u, 1u, 2u, 99u}) {
    const tools::Interval first =
        tools::bootstrapMedianInterval(groups, 0.95, seed, 500);
    const tools::Interval again =
        tools::bootstrapMedianInterval(groups, 0.95, seed, 500);
    const tools::Interval other =
        tools::bootstrapMedianInterval(groups, 0.95, seed + 1, 500);
    EXPECT_EQ(first.low, again.low) << seed;
    EXPECT_EQ(first.high, again.high) << seed;
    EXPECT_TRUE(first.low != other.low || first.high != other.high) << seed;
    EXPECT_LT(first.low, pooledMedian) << seed;
    EXPECT_GT(first.high, pooledMedian) << seed;
  }
}

TEST(StatisticsTest, BootstrapShrinksWithMoreGroups) {
  Normal normal(5);
  double previous = INFINITY;
  for (const int count : {4, 16, 64}) {
    const std::vector<Values> groups = clusteredNormal(normal, count, 10, 1);
    const tools::Interval interval =
        tools::bootstrapMedianInterval(groups, 0.95, 1, 1000);
    EXPECT_LT(interval.high - interval.low, previous) << count;
    previous = interval.high - interval.low;
  }
}

// 500 data sets of known median 0, each with its own interval: a nominal
// 95% interval should cover 0 in about 95% of them, 475 give or take 5
// (binomial), so 90% to 99% leaves room for the percentile bootstrap's
// small shortfall and still catches an interval of the wrong level.
TEST(StatisticsTest, BootstrapCoversTheTrueMedian) {
  struct Case {
    const char* what;
    int count, size;
    double between;
  };
  const std::vector<Case> cases{
      {"one group", 1, 40, 0},
      {"twenty groups", 20, 5, 1},
  };
  for (const Case& c : cases) {
    Normal normal(2024);
    int covered = 0;
    for (uint64_t trial = 0; trial < 500; ++trial) {
      const std::vector<Values> groups =
          clusteredNormal(normal, c.count, c.size, c.between);
      const tools::Interval interval =
          tools::bootstrapMedianInterval(groups, 0.95, trial, 400);
      if (interval.low <= 0 && 0 <= interval.high) ++covered;
    }
    EXPECT_GE(covered, 450) << c.what;
    EXPECT_LE(covered, 495) << c.what;
  }
}

}  // namespace
