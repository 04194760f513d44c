// End-to-end run of the program built around a body that makes a known
// number of counted calls per element and leaves the data alone.
#include <gtest/gtest.h>

#include "variant_run.h"

namespace {

class CountedBodyTest : public sbtest::VariantTest {};

TEST_F(CountedBodyTest, ReportsExactlyTheCountsOfTheBody) {
  sbtest::expectRunMatchesPrediction(run());
}

TEST_F(CountedBodyTest, DataFileCountsArePerPassExceptTheRunWideCopies) {
  // Two compares, one swap and three copies per element; copies are never
  // cleared, so after the pass of size N they add up over 2 + 4 + ... + N.
  int rows = 0;
  for (const sbtest::DataRow& row : sbtest::parseDataRows(run().dataFile)) {
    if (row.category == "compares") {
      EXPECT_EQ(row.value, std::to_string(2 * row.N));
    } else if (row.category == "swaps") {
      EXPECT_EQ(row.value, std::to_string(row.N));
    } else if (row.category == "copies") {
      EXPECT_EQ(row.value, std::to_string(3 * (2 * row.N - 2)));
    } else {
      continue;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 60);
}

TEST_F(CountedBodyTest, StatisticsBlocksShowThePassCounts) {
  const std::vector<sbtest::StatsCounts> blocks =
      sbtest::parseStatsCounts(run().result.out);
  ASSERT_EQ(blocks.size(), 20u);
  int64_t N = 2;
  for (const sbtest::StatsCounts& block : blocks) {
    EXPECT_EQ(block.N, N);
    EXPECT_EQ(block.swaps, N);
    EXPECT_EQ(block.compares, 2 * N);
    N *= 2;
  }
}

}  // namespace
