// End-to-end run of the program built around one of the example sorts
// (SORTBENCH_PROGRAM), checked against the same body run here directly.
#include <gtest/gtest.h>

#include <algorithm>

#include "variant_run.h"

namespace {

class ExampleSortTest : public sbtest::VariantTest {};

TEST_F(ExampleSortTest, ReportsExactlyTheCountsOfTheBody) {
  sbtest::expectRunMatchesPrediction(run());
}

TEST_F(ExampleSortTest, SortsEverySizeAndDoesCountedWork) {
  for (const sbtest::PassOutcome& pass : run().predicted) {
    EXPECT_TRUE(pass.sorted) << "N = " << pass.N;
    EXPECT_FALSE(pass.sumChanged) << "N = " << pass.N;
    EXPECT_GE(pass.compares, pass.N - 1) << "N = " << pass.N;
  }
  EXPECT_EQ(run().result.out.find("ERROR"), std::string::npos);
}

TEST_F(ExampleSortTest, SortedListingsAreTheInitialValuesInOrder) {
  const std::vector<std::vector<int32_t>> listings =
      sbtest::parseSortedListings(run().result.out);
  ASSERT_EQ(listings.size(), 6u);
  for (size_t i = 0; i < listings.size(); ++i) {
    std::vector<int32_t> initial =
        sbtest::generatedValues(static_cast<int32_t>(i) + 1);
    std::sort(initial.begin(), initial.end());
    EXPECT_EQ(listings[i], initial);
  }
}

}  // namespace
