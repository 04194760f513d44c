// The Mann-Whitney U test against published values: the exact small-sample
// distribution (tables of critical values, and the example of Hollander
// and Wolfe that R's wilcox.test documents), and the normal approximation
// with ties (as SciPy's mannwhitneyu computes it, with the continuity
// correction).
#include "mann_whitney.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Sample = std::vector<double>;

TEST(MannWhitneyTest, ExactForSmallSamplesWithoutTies) {
  struct Case {
    const char* what;
    Sample x, y;
    double u, p;
  };
  const std::vector<Case> cases{
      // Five against five: U = 2 is the largest significant at 0.05
      // (2 * 4/252), U = 3 is not (2 * 7/252).
      {"5 v 5, U = 2", {1, 2, 3, 4, 7}, {5, 6, 8, 9, 10}, 2, 8.0 / 252},
      {"5 v 5, U = 3", {1, 2, 3, 5, 7}, {4, 6, 8, 9, 10}, 3, 14.0 / 252},
      // Ten below ten: only 2 of the C(20, 10) orderings are as extreme.
      {"10 v 10 apart",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       0,
       2.0 / 184756},
      // Hollander and Wolfe's example: W = 35, two-sided p = 0.2544.
      {"Hollander-Wolfe",
       {0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46},
       {1.15, 0.88, 0.90, 0.74, 1.21},
       35,
       0.2544122544122544},
  };
  for (const Case& c : cases) {
    const tools::UTest test = tools::mannWhitney(c.x, c.y);
    EXPECT_TRUE(test.exact) << c.what;
    EXPECT_EQ(test.u, c.u) << c.what;
    EXPECT_NEAR(test.p, c.p, 1e-12) << c.what;
    // The test is symmetric in its samples.
    EXPECT_NEAR(tools::mannWhitney(c.y, c.x).p, c.p, 1e-12) << c.what;
  }
}

TEST(MannWhitneyTest, NormalApproximationWithTiesAndForLargeSamples) {
  struct Case {
    const char* what;
    Sample x, y;
    double u, p;
  };
  Sample evens;
  Sample odds;
  for (int i = 0; i < 31; ++i) {
    evens.push_back(2 * i);
    odds.push_back(2 * i + 21);
  }
  const std::vector<Case> cases{
      {"ties",
       {1, 2, 2, 3, 3, 3, 4},
       {2, 3, 4, 4, 5, 5, 6, 6},
       8.5,
       0.025144761173357368},
      {"31 v 31", evens, odds, 210, 0.00014398837230272557},
  };
  for (const Case& c : cases) {
    const tools::UTest test = tools::mannWhitney(c.x, c.y);
    EXPECT_FALSE(test.exact) << c.what;
    EXPECT_EQ(test.u, c.u) << c.what;
    EXPECT_NEAR(test.p, c.p, 1e-12) << c.what;
  }
}

TEST(MannWhitneyTest, EqualSamplesAreNotDifferent) {
  EXPECT_EQ(tools::mannWhitney(Sample{5, 5, 5}, Sample{5, 5, 5, 5}).p, 1);
  EXPECT_EQ(tools::mannWhitney(Sample{1, 2, 3}, Sample{1, 2, 3}).p, 1);
  EXPECT_EQ(tools::mannWhitney(Sample{7}, Sample{7}).p, 1);
}

}  // namespace
