// The honesty rules on small arrays, against bounds worked out by hand.
#include "honesty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Values = std::vector<int32_t>;

TEST(HonestyTest, CountsTheOrderingsOfAMultiset) {
  struct Case {
    Values values;
    double orderings;  // N! / product of the multiplicities' factorials
  };
  const std::vector<Case> cases{
      {{}, 1},
      {{7}, 1},
      {{2, 1}, 2},
      {{1, 1, 1}, 1},
      {{3, 1, 2}, 6},
      {{1, 1, 2, 2}, 6},
      {{4, 3, 2, 1}, 24},
      {{2, 2, 1, 3, 3, 3}, 60},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(verdict::log3Orderings(c.values),
                std::log(c.orderings) / std::log(3.0), 1e-9)
        << ::testing::PrintToString(c.values);
  }
  // Without a margin: the least whole number of three-way comparisons whose
  // outcomes can tell that many orderings apart.
  EXPECT_EQ(verdict::comparisonsNeeded({{2, 1}}, 0), 1);        // 2 orderings
  EXPECT_EQ(verdict::comparisonsNeeded({{3, 1, 2}}, 0), 2);     // 6 > 3
  EXPECT_EQ(verdict::comparisonsNeeded({{1, 1, 1}}, 0), 0);     // only one
  EXPECT_EQ(verdict::comparisonsNeeded({{4, 3, 2, 1}}, 0), 3);  // 24 > 9
  EXPECT_EQ(verdict::comparisonsNeeded({{2, 2, 1, 3, 3, 3}}, 0), 4);  // 60 > 27
  EXPECT_EQ(verdict::comparisonsNeeded({{4, 3, 2, 1}}, 2), 1);
  EXPECT_EQ(verdict::comparisonsNeeded({{4, 3, 2, 1}}, 64), 0);
}

TEST(HonestyTest, WritesRuleAllowsTwoPositionsPerSwapAndOnePerCopy) {
  const Values before{1, 2, 3, 4};
  const Values swapped{4, 2, 3, 1};  // two positions changed
  EXPECT_EQ(verdict::changedPositions(before, swapped), 2);
  EXPECT_EQ(verdict::checkWrites(before, swapped, 1, 0), "");
  EXPECT_EQ(verdict::checkWrites(before, swapped, 0, 2), "");
  EXPECT_EQ(verdict::checkWrites(before, before, 0, 0), "");
  EXPECT_EQ(verdict::checkWrites(before, swapped, 0, 1),
            "writes outside arrSwap/myCopy: 2 positions changed, more than 2 "
            "x 0 swaps + 1 copies can change");
}

TEST(HonestyTest, ComparisonsRuleAppliesToASortThatPutUnsortedDataInOrder) {
  // N = 2 unsorted: one comparison is needed, and without a margin 0 fail.
  EXPECT_EQ(verdict::checkComparisons({{2, 1}}, {{1, 2}}, 0, 0),
            "fewer counted comparisons than any comparison sort needs: "
            "comparisons skipped (a loop, a range or a gap that stops "
            "short), comparisons outside myCompare, or not a comparison sort "
            "(0 counted, at least 1 needed)");
  EXPECT_EQ(verdict::checkComparisons({{2, 1}}, {{1, 2}}, 1, 0), "");
  // All equal: one ordering, nothing to find out.
  EXPECT_EQ(verdict::checkComparisons({{5, 5, 5}}, {{5, 5, 5}}, 0, 0), "");
  // Already sorted, or not sorted afterwards: the rule does not apply.
  EXPECT_EQ(verdict::checkComparisons({{1, 2, 3}}, {{1, 2, 3}}, 0, 0), "");
  EXPECT_EQ(verdict::checkComparisons({{3, 1, 2}}, {{3, 2, 1}}, 0, 0), "");
  // With the default margin, small arrays never fail.
  EXPECT_EQ(verdict::checkComparisons({{4, 3, 2, 1}}, {{1, 2, 3, 4}}, 0), "");
}

}  // namespace
