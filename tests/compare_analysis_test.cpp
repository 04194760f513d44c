// What sortbench-compare concludes from samples it is given: the interval
// of a time, its marks (unstable, two states), and the paired test of a
// ratio, corrected for the whole table. The samples are made here, with
// known differences.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis.h"

namespace {

// A program whose every size has rounds of samples at base seconds,
// times factor, each sample moved by spread (alternately up and down) and
// each round by the round's own drift.
compare::ProgramResult programAt(double factor, double spread, int rounds,
                                 const std::vector<double>& drift) {
  compare::ProgramResult result =
      compare::resultAt(compare::Program{}, sweep::sweepSizes());
  result.timingRuns = rounds;
  for (compare::SizeResult& size : result.sizes) {
    size.rounds.resize(static_cast<size_t>(rounds));
    for (int r = 0; r < rounds; ++r) {
      std::vector<double> samples;
      for (int s = 0; s < 10; ++s) {
        samples.push_back(1e-6 * factor * drift[static_cast<size_t>(r)] *
                          (1 + (s % 2 == 0 ? spread : -spread)));
      }
      size.rounds[static_cast<size_t>(r)] = samples;
    }
  }
  return result;
}

std::vector<double> drifts(int rounds) {
  std::vector<double> drift;
  for (int r = 0; r < rounds; ++r) drift.push_back(1 + 0.01 * (r % 3));
  return drift;
}

// Unstable is the spread of the samples within the processes, not the
// processes' differences: rounds 20% apart, each steady, are not unstable;
// samples 20% apart within each round are.
TEST(CompareAnalysisTest, MarksSizesWhoseSamplesSpreadWithinTheirProcesses) {
  std::vector<double> apart;
  for (int r = 0; r < 6; ++r) apart.push_back(1 + 0.04 * r);
  const std::vector<compare::ProgramResult> results{
      programAt(1, 0.01, 4, drifts(4)), programAt(1, 0.2, 4, drifts(4)),
      programAt(1, 0.01, 6, apart)};
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  const compare::TimeSummary& steady = *analysis[0][3].time;
  EXPECT_FALSE(steady.unstable);
  EXPECT_LE(steady.low, steady.median);
  EXPECT_GE(steady.high, steady.median);
  EXPECT_EQ(steady.samples, 40);
  EXPECT_EQ(steady.rounds, 4);
  EXPECT_TRUE(analysis[1][3].time->unstable);
  EXPECT_NEAR(analysis[1][3].time->spread, 0.2, 0.02);
  const compare::TimeSummary& drifting = *analysis[2][3].time;
  EXPECT_FALSE(drifting.unstable);
  EXPECT_NEAR(drifting.spread, 0.01, 0.002);
  EXPECT_FALSE(drifting.states);  // spread evenly: one state, not two
  // The interval is there whatever the marks.
  EXPECT_LT(analysis[1][3].time->low, analysis[1][3].time->high);
}

// Rounds that fall into two groups far apart, each steady: two states,
// with the time and the rounds of each; groups too close, one round off
// on its own, or rounds spread evenly: none.
TEST(CompareAnalysisTest, FindsRoundsInTwoStates) {
  struct Case {
    const char* what;
    std::vector<double> medians;  // nanoseconds
    double spread;
    bool found;
    int fastRounds;
  };
  const auto group = [](double at, int rounds) {
    std::vector<double> m;
    for (int r = 0; r < rounds; ++r) m.push_back(at * (1 + 0.005 * r));
    return m;
  };
  const auto both = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases{
      {"25 ns and 50 ns", both(group(25, 6), group(50, 8)), 0.02, true, 6},
      {"10% apart", both(group(25, 6), group(27.5, 8)), 0.02, false, 0},
      {"one round off", both(group(25, 13), group(50, 1)), 0.02, false, 0},
      {"apart, but no more than the samples spread",
       both(group(25, 6), group(32, 8)), 0.1, false, 0},
      {"evenly from 25 to 34 ns",
       {25, 25.7, 26.4, 27.1, 27.8, 28.5, 29.2, 29.9, 30.6, 31.3, 32, 32.7,
        33.4, 34.1},
       0.02,
       false,
       0},
  };
  for (const Case& c : cases) {
    const auto states = compare::twoStates(c.medians, c.spread);
    ASSERT_EQ(states.has_value(), c.found) << c.what;
    if (!states) continue;
    EXPECT_EQ(states->fastRounds, c.fastRounds) << c.what;
    EXPECT_EQ(states->slowRounds,
              static_cast<int>(c.medians.size()) - c.fastRounds)
        << c.what;
    EXPECT_NEAR(states->fast, 25.31, 0.01) << c.what;
    EXPECT_NEAR(states->slow, 50.87, 0.01) << c.what;
  }
}

// Ten per cent slower in every round, with the rounds drifting together: a
// significant ratio of 1.1 at every size, with 1.1 in its interval. The
// same program again is never significant. Too few rounds for the table's
// 40 tests: nothing is.
TEST(CompareAnalysisTest, TestsPairedRoundsCorrectedForTheWholeTable) {
  constexpr int kRounds = 14;
  const std::vector<double> drift = drifts(kRounds);
  std::vector<double> noisy = drift;
  for (size_t r = 0; r < noisy.size(); ++r) noisy[r] *= r % 2 ? 1.002 : 0.998;
  const std::vector<compare::ProgramResult> results{
      programAt(1, 0.01, kRounds, drift), programAt(1.1, 0.01, kRounds, drift),
      programAt(1, 0.01, kRounds, noisy)};
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  for (size_t k = 0; k < static_cast<size_t>(sweep::kPasses); ++k) {
    const compare::RatioSummary& slower = *analysis[1][k].ratio;
    EXPECT_TRUE(slower.significant()) << k;
    EXPECT_NEAR(slower.ratio, 1.1, 1e-9) << k;
    EXPECT_LE(slower.low, 1.1 + 1e-9);
    EXPECT_GE(slower.high, 1.1 - 1e-9);
    EXPECT_EQ(slower.pairs, kRounds);
    EXPECT_GE(slower.adjusted, slower.p);
    const compare::RatioSummary& same = *analysis[2][k].ratio;
    EXPECT_FALSE(same.significant()) << k;
    EXPECT_LE(same.low, 1);
    EXPECT_GE(same.high, 1);
    EXPECT_EQ(analysis[0][k].ratio->ratio, 1);
  }
  EXPECT_EQ(compare::testsOfTable(3, 20), 40);
  EXPECT_EQ(compare::roundsNeeded(3, 20), 11);  // 2 / 2^11 <= 0.05 / 40
  EXPECT_EQ(compare::roundsNeeded(5, 20), 12);  // 2 / 2^12 <= 0.05 / 80
  EXPECT_EQ(compare::roundsNeeded(2, 4), 8);    // 2 / 2^8 <= 0.05 / 4

  const std::vector<compare::ProgramResult> few{
      programAt(1, 0.01, 10, drifts(10)), programAt(1.1, 0.01, 10, drifts(10)),
      programAt(1, 0.01, 10, drifts(10))};
  const std::vector<compare::ProgramAnalysis> fewAnalysed =
      compare::analyse(few);
  for (const compare::SizeAnalysis& size : fewAnalysed[1]) {
    EXPECT_FALSE(size.ratio->significant());
    EXPECT_LT(size.ratio->coverage, 1);
  }
}

}  // namespace
