// End-to-end run of the program built around a body that makes a known
// number of counted calls per element and leaves the data alone.
#include <gtest/gtest.h>

#include "run_data.h"
#include "variant_run.h"

namespace {

class CountedBodyTest : public sbtest::VariantTest {};

TEST_F(CountedBodyTest, ReportsExactlyTheCountsOfTheBody) {
  sbtest::expectRunMatchesPrediction(run());
}

TEST_F(CountedBodyTest, DataFileCountsArePerPassExceptTheRunWideCopies) {
  // Two compares, one swap and three copies per element; copies are never
  // cleared, so after the pass of size N they add up over 2 + 4 + ... + N.
  const auto data = tools::readDataFile(run().dataFile, "data.csv", {});
  ASSERT_TRUE(data) << data.error().text();
  ASSERT_EQ(data->passes.size(), 20u);
  for (const tools::DataPass& pass : data->passes) {
    EXPECT_EQ(pass.compares, 2 * pass.N);
    EXPECT_EQ(pass.swaps, pass.N);
    EXPECT_EQ(pass.copies, 3 * (2 * pass.N - 2));
  }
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
