/*
 * Checks a sorting kernel's compare, swap and copy helpers, its sortedness check and its timed
 * sort call. The kernel reports through shared variables: three counters and the last measured
 * time. The fixture zeroes the counters before each of its tests, so those tests can expect
 * absolute counts, while a test outside the fixture that looks at a counter must set it first.
 */
#include "sort_kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

// Every test starts from the counters a fresh program has.
class SortKernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    compareCount = 0;
    swapCount = 0;
    copyCount = 0;
  }
};

TEST_F(SortKernelTest, MyCompareIsThreeWayAndCountsEveryCall) {
  struct Case {
    int32_t a, b, result;
  };
  // The two extreme rows catch a comparison done by subtraction: INT32_MIN - INT32_MAX overflows
  // and would typically wrap to 1, the wrong sign.
  const std::array<Case, 6> cases{{{4, 3, 1},
                                   {3, 4, -1},
                                   {3, 3, 0},
                                   {-5, 2, -1},
                                   {INT32_MIN, INT32_MAX, -1},
                                   {INT32_MAX, INT32_MIN, 1}}};
  for (const Case& c : cases) {
    EXPECT_EQ(myCompare(c.a, c.b), c.result) << c.a << " vs " << c.b;
  }
  // One call per row of the table, so a new case changes this number too.
  EXPECT_EQ(compareCount, 6);
  EXPECT_EQ(swapCount, 0);
  EXPECT_EQ(copyCount, 0);
}

TEST_F(SortKernelTest, ArrSwapAndMyCopyMoveValuesAndCount) {
  struct Case {
    void (*op)(int32_t*, int32_t, int32_t);
    int32_t i, j;
    std::vector<int32_t> after;
    int64_t swaps, copies;
  };
  const std::vector<Case> cases{
      {arrSwap, 0, 3, {40, 20, 30, 10}, 1, 0},
      {arrSwap, 2, 2, {10, 20, 30, 40}, 1, 0},  // i == j still counts
      {myCopy, 0, 1, {10, 10, 30, 40}, 0, 1},   // from i into j
      {myCopy, 3, 0, {40, 20, 30, 40}, 0, 1},
      {myCopy, 1, 1, {10, 20, 30, 40}, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> arr{10, 20, 30, 40};
    // SetUp runs once per test, not once per row, so each row needs its own reset.
    swapCount = 0;
    copyCount = 0;
    c.op(arr.data(), c.i, c.j);
    EXPECT_EQ(arr, c.after) << "i=" << c.i << " j=" << c.j;
    EXPECT_EQ(swapCount, c.swaps);
    EXPECT_EQ(copyCount, c.copies);
    EXPECT_EQ(compareCount, 0);
  }
}

TEST(IsSortedAscendingTest, AcceptsNonDecreasingOnly) {
  struct Case {
    std::vector<int32_t> values;
    bool sorted;
  };
  const std::vector<Case> cases{
      {{}, true},         {{7}, true},           {{1, 1, 2}, true},
      {{2, 1}, false},    {{1, 2, 3, 2}, false}, {{5, 5, 5, 5}, true},
      {{-3, 0, 4}, true}, {{1, 3, 2, 4}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSortedAscending(c.values.data(),
                                static_cast<int32_t>(c.values.size())),
              c.sorted)
        << ::testing::PrintToString(c.values);
  }
}

TEST(IsSortedAscendingTest, ReadsOnlyTheGivenLengthAndCountsNothing) {
  // The descending pair lies just past the length passed.
  const std::vector<int32_t> values{1, 2, 3, 0};
  // No fixture here: the counter may still hold what an earlier test left.
  compareCount = 0;
  EXPECT_TRUE(isSortedAscending(values.data(), 3));
  EXPECT_FALSE(isSortedAscending(values.data(), 4));
  EXPECT_EQ(compareCount, 0);
}

TEST_F(SortKernelTest, MySortWithTheEmptyBodyChangesNothingButTheTime) {
  std::vector<int32_t> values{5, 3, 9, 1, 1, 8};
  const std::vector<int32_t> original = values;
  // Distinct non-zero values reveal a reset to zero as well as a stray increment.
  compareCount = 7;
  swapCount = 8;
  copyCount = 9;
  // No measurement gives a negative time, so the check against 0 below fails if mySort leaves
  // time_span unwritten.
  time_span = -1.0;
  const auto before = std::chrono::steady_clock::now();
  mySort(values.data(), static_cast<int32_t>(values.size()));
  const std::chrono::duration<double> around =
      std::chrono::steady_clock::now() - before;
  EXPECT_EQ(values, original);
  EXPECT_EQ(compareCount, 7);
  EXPECT_EQ(swapCount, 8);
  EXPECT_EQ(copyCount, 9);
  // Seconds, not nanoseconds: within the seconds measured around the call
  // on the same clock, however long a busy machine makes them.
  EXPECT_GE(time_span, 0.0);
  // The extra nanosecond absorbs rounding in the conversion to double.
  EXPECT_LE(time_span, around.count() + 1e-9);
}

}  // namespace
