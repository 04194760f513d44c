// End-to-end run of the program built around a broken sort body: the
// validation must name exactly the sizes it breaks, and the run must still
// go to the end and exit 0. SORTBENCH_EXPECT_UNSORTED and
// SORTBENCH_EXPECT_CORRUPTED say which failures the body causes;
// SORTBENCH_FIRST_BROKEN_SIZE is the smallest size it breaks on purpose.
#include <gtest/gtest.h>

#include "variant_run.h"

namespace {

class BrokenBodyTest : public sbtest::VariantTest {};

// The sizes of the passes for which keep() holds.
template <typename Keep>
std::vector<int64_t> sizesWhere(const std::vector<sbtest::PassOutcome>& passes,
                                Keep keep) {
  std::vector<int64_t> sizes;
  for (const sbtest::PassOutcome& pass : passes) {
    if (keep(pass)) sizes.push_back(pass.N);
  }
  return sizes;
}

TEST_F(BrokenBodyTest, ReportsExactlyWhatTheBodyDid) {
  sbtest::expectRunMatchesPrediction(run());
}

TEST_F(BrokenBodyTest, NamesExactlyTheBrokenSizesAndStillFinishes) {
  const std::vector<int64_t> unsorted = sizesWhere(
      run().predicted, [](const sbtest::PassOutcome& p) { return !p.sorted; });
  const std::vector<int64_t> corrupted =
      sizesWhere(run().predicted,
                 [](const sbtest::PassOutcome& p) { return p.sumChanged; });
  EXPECT_EQ(sbtest::sizesReportedUnsorted(run().result.out), unsorted);
  EXPECT_EQ(sbtest::sizesReportedCorrupted(run().result.out), corrupted);
  EXPECT_EQ(unsorted.empty(), !SORTBENCH_EXPECT_UNSORTED);
  EXPECT_EQ(corrupted.empty(), !SORTBENCH_EXPECT_CORRUPTED);
  for (const int64_t N : unsorted) EXPECT_GE(N, SORTBENCH_FIRST_BROKEN_SIZE);
  for (const int64_t N : corrupted) EXPECT_GE(N, SORTBENCH_FIRST_BROKEN_SIZE);

  EXPECT_EQ(run().result.exitStatus, 0);
  EXPECT_EQ(sbtest::parseStatsCounts(run().result.out).size(), 20u);
  EXPECT_TRUE(run().result.out.ends_with("\nDONE\n"));
}

}  // namespace
