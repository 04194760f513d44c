// The pooled ratio of a pair of programs on rounds made here: noisy rounds
// with a known shift, or none, drawn from the project's generator, and
// rounds whose signs are chosen, where the test's p is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis.h"
#include "splitmix.h"
#include "statistics.h"

namespace {

const std::vector<int64_t> kSizes{16, 32, 64, 128, 256, 512, 1024, 2048};

// A program whose round r at size k takes base(N) times factor, times a
// drift that the round shares with every program, times noise of its own
// (lognormal-ish, spread about noise), all drawn from seed.
compare::ProgramResult noisyProgram(double factor, double noise, int rounds,
                                    uint64_t seed, uint64_t programSeed) {
  compare::ProgramResult result = compare::resultAt(compare::Program{}, kSizes);
  result.timingRuns = rounds;
  splitmix::Generator shared(seed);
  splitmix::Generator own(seed ^ splitmix::hash(programSeed));
  for (compare::SizeResult& size : result.sizes) {
    for (int r = 0; r < rounds; ++r) {
      const double drift = 1 + 0.05 * shared.unit();
      // The sum of four uniforms, centred: near a normal of spread noise.
      double z = 0;
      for (int i = 0; i < 4; ++i) z += own.unit() - 0.5;
      const double t = 1e-9 * static_cast<double>(size.N) * factor * drift *
                       std::exp(noise * z * std::sqrt(3.0));
      size.rounds.emplace_back(std::vector<double>{t, t * 1.002, t * 0.998});
    }
  }
  return result;
}

// A program whose rounds are the first's times ratio at every size, but in
// the rounds of down, where they are the first's divided by ratio.
compare::ProgramResult signedProgram(const compare::ProgramResult& first,
                                     double ratio,
                                     const std::vector<bool>& down) {
  compare::ProgramResult result = first;
  for (compare::SizeResult& size : result.sizes) {
    for (size_t r = 0; r < size.rounds.size(); ++r) {
      for (double& t : *size.rounds[r]) t = down[r] ? t / ratio : t * ratio;
    }
  }
  return result;
}

// Twelve rounds as the default comparison of two programs has them, a
// noise of 4% a round at each size, larger than the difference: a 3% shift
// is found by the one pooled test in every draw, and no shift in at most
// one draw of ten, while the table's tests, each of one size, find the
// shift at one size in eight at the most. With the fewest rounds the
// pooled test is made with, no shift is still found in at most one draw,
// and a 6% shift in most.
TEST(ComparePooledTest, FindsAThreePercentShiftThatNoSizeAloneShows) {
  struct Case {
    double factor;
    int rounds;
    int mostFound;    // draws of ten with a significant pooled test, at most
    int fewestFound;  // and at least
  };
  const int fewest = compare::kFewestPooledRounds;
  const Case cases[] = {{1.03, 12, 10, 10},
                        {1.0, 12, 1, 0},
                        {0.97, 12, 10, 10},
                        {1.0, fewest, 1, 0},
                        {1.06, fewest, 10, 8}};
  for (const Case& c : cases) {
    int found = 0;
    int sizesFound = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      const std::vector<compare::ProgramResult> results{
          noisyProgram(1, 0.04, c.rounds, seed, 1),
          noisyProgram(c.factor, 0.04, c.rounds, seed, 2)};
      const auto pooled = compare::pooledAgainstFirst(results);
      ASSERT_FALSE(pooled[0]);
      ASSERT_TRUE(pooled[1]);
      const compare::PooledRatio& r = *pooled[1];
      // The sizes from 64 up, each round of which measured all.
      EXPECT_EQ(results[0].sizes[r.first].N, compare::kPooledFrom);
      EXPECT_EQ(r.last, kSizes.size() - 1);
      EXPECT_EQ(r.rounds, c.rounds);
      EXPECT_LE(r.low, r.ratio);
      EXPECT_GE(r.high, r.ratio);
      EXPECT_NEAR(r.ratio, c.factor, 0.02) << seed;
      if (r.significant()) {
        ++found;
        EXPECT_EQ(r.ratio > 1, c.factor > 1) << seed;
      }
      // The table's tests, corrected over its sizes.
      std::vector<double> p;
      for (size_t k = 0; k < kSizes.size(); ++k) {
        p.push_back(
            compare::pairedRatio(results[1].sizes[k], results[0].sizes[k])->p);
      }
      for (const double adjusted : tools::holm(p)) {
        sizesFound += adjusted <= compare::kAlpha ? 1 : 0;
      }
    }
    EXPECT_LE(found, c.mostFound) << c.factor;
    EXPECT_GE(found, c.fewestFound) << c.factor;
    // At most one size in eight: the table alone says little.
    EXPECT_LE(sizesFound, 10) << c.factor;
  }
}

// The pooled ratio is the geometric mean of the table's ratios at the
// sizes it pools, its interval the same in every run of the same rounds,
// and a round that missed a size of it is left out of its test.
TEST(ComparePooledTest, IsTheTablesRatiosPooledAndTheSameInEveryRun) {
  std::vector<compare::ProgramResult> results{noisyProgram(1, 0.02, 9, 7, 1),
                                              noisyProgram(1.1, 0.02, 9, 7, 2)};
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  const auto once = compare::pooledRatio(results[1], results[0], 1, 4);
  const auto again = compare::pooledRatio(results[1], results[0], 1, 4);
  ASSERT_TRUE(once && again);
  double logs = 0;
  for (size_t k = 1; k <= 4; ++k) logs += std::log(analysis[1][k].ratio->ratio);
  EXPECT_NEAR(once->ratio, std::exp(logs / 4), 1e-12);
  EXPECT_EQ(once->low, again->low);
  EXPECT_EQ(once->high, again->high);
  EXPECT_EQ(once->first, 1u);
  EXPECT_EQ(once->last, 4u);
  EXPECT_EQ(once->rounds, 9);

  // Round 3 did not reach N = 128: eight rounds are tested, and the ratio
  // still pools the sizes' own.
  results[1].sizes[3].rounds[3].reset();
  const auto missing = compare::pooledRatio(results[1], results[0], 1, 4);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->rounds, 8);
  EXPECT_EQ(missing->first, 1u);
  // No size reached: nothing pooled.
  for (compare::SizeResult& size : results[1].sizes) size.rounds.clear();
  EXPECT_FALSE(compare::pooledRatio(results[1], results[0], 0, 7));
}

// Holm's correction is over the pairs alone, whatever the sizes. Six
// rounds, five 2% up and one 2% down: the rounds' mean log ratios are
// +L five times and -L once, whose t is exactly 2 with 5 degrees of
// freedom, p = 0.1019 (from a printed table), whatever L; beside pairs
// that show nothing it is multiplied by their number; the table's many
// tests of the sizes never enter it. Twelve rounds all 2% up differ only
// by rounding: significant.
TEST(ComparePooledTest, CorrectsOverThePairsAlone) {
  const std::vector<bool> oneDown{false, false, true, false, false, false};
  const compare::ProgramResult first = noisyProgram(1, 0.01, 6, 3, 1);
  const double p = 0.101939;
  struct Case {
    std::vector<compare::ProgramResult> results;
    std::vector<double> adjusted;  // of the second program, the third on
  };
  const Case cases[] = {
      {{first, signedProgram(first, 1.02, oneDown)}, {p}},
      {{first, signedProgram(first, 1.02, oneDown), first}, {2 * p, 1}},
      {{first, signedProgram(first, 1.02, oneDown), first, first},
       {3 * p, 1, 1}},
  };
  for (const Case& c : cases) {
    const auto pooled = compare::pooledAgainstFirst(c.results);
    for (size_t k = 1; k < c.results.size(); ++k) {
      ASSERT_TRUE(pooled[k]) << k;
      EXPECT_NEAR(pooled[k]->adjusted, c.adjusted[k - 1], 1e-5) << k;
    }
    EXPECT_FALSE(pooled[1]->significant());
    EXPECT_NEAR(pooled[1]->p, p, 1e-5);
    EXPECT_EQ(pooled[1]->rounds, 6);
  }
  const compare::ProgramResult twelve = noisyProgram(1, 0.01, 12, 3, 1);
  const auto allUp = compare::pooledAgainstFirst(
      {twelve, signedProgram(twelve, 1.02, std::vector<bool>(12, false))});
  ASSERT_TRUE(allUp[1]);
  EXPECT_TRUE(allUp[1]->significant());
  EXPECT_NEAR(allUp[1]->ratio, 1.02, 1e-9);
  EXPECT_EQ(compare::roundsNeededPooled(1), 1);
  EXPECT_EQ(compare::roundsNeededPooled(2), compare::kFewestPooledRounds);
  EXPECT_EQ(compare::roundsNeededPooled(8), compare::kFewestPooledRounds);
}

}  // namespace
