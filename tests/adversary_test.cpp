// The adversary against sorts whose worst case is known: a last-element
// Lomuto quicksort makes every one of its N(N-1)/2 comparisons on the
// input the adversary builds, and a heapsort stays within N log N. Each
// test executable is linked with the kernel of one of them.
#include "adversary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "sort_kernel.h"

namespace {

TEST(AdversaryTest, BuildsTheWorstInputOfTheLinkedSort) {
  for (const int32_t N : {2, 16, 64, 256, 1024}) {
    const std::optional<std::vector<int32_t>> input = adversaryInput(N);
    ASSERT_TRUE(input) << N;
    // A permutation of 1..N.
    std::vector<int32_t> sorted = *input;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> identity(static_cast<size_t>(N));
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(sorted, identity) << N;
    // Replayed, the same sort makes the comparisons the adversary forced.
    std::vector<int32_t> a = *input;
    compareCount = 0;
    mySort(a.data(), N);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end())) << N;
    const auto n = static_cast<int64_t>(N);
#ifdef SORTBENCH_WORST_QUADRATIC
    EXPECT_EQ(compareCount, n * (n - 1) / 2) << N;
#else
    EXPECT_LE(compareCount,
              static_cast<int64_t>(2 * static_cast<double>(n) * std::log2(N)))
        << N;
#endif
  }
}

// Under the adversary a sort that learns the order only from myCompare
// ends in the order its answers fixed.
TEST(AdversaryTest, AnHonestSortEndsInTheOrderOfTheAnswers) {
  for (const int32_t N : {64, 1024}) {
    const AdversaryRun run = runAdversary(N);
    EXPECT_FALSE(run.strayed);
    EXPECT_TRUE(run.permutation);
    EXPECT_TRUE(run.inOrder) << N;
    // The same of distinct values in another order, none its rank: the
    // input found keeps their places.
    std::vector<int32_t> start(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i) {
      start[static_cast<size_t>(i)] = 5 * ((i * 37) % N) + 2;
    }
    const AdversaryRun relabelled = runAdversary(start);
    EXPECT_FALSE(relabelled.strayed) << N;
    EXPECT_TRUE(relabelled.permutation) << N;
    EXPECT_TRUE(relabelled.inOrder) << N;
    std::vector<int32_t> a = relabelled.input;
    compareCount = 0;
    mySort(a.data(), N);
    const int64_t replayed = compareCount;
    a = run.input;
    compareCount = 0;
    mySort(a.data(), N);
    EXPECT_EQ(replayed, compareCount) << N;
  }
}

// A sort that never tells its values apart is in no order the answers
// fixed, even when none was fixed.
TEST(AdversaryTest, AnOrderNeverLearnedIsNotTheAnswers) {
  const std::vector<int32_t> labels{2, 4, 6, 8};
  adversary::Adversary untold(labels);
  EXPECT_FALSE(untold.inOrder(labels.data()));
  EXPECT_EQ(untold.compare(1, 9), -1);  // two strays
  EXPECT_TRUE(untold.strayed());
  EXPECT_FALSE(untold.inOrder(labels.data()));
  adversary::Adversary told(labels);
  // Sorted by the answers, the order is learned; any other is not it.
  std::vector<int32_t> order = labels;
  std::sort(order.begin(), order.end(),
            [&](int32_t x, int32_t y) { return told.compare(x, y) < 0; });
  EXPECT_TRUE(told.inOrder(order.data()));
  std::swap(order[0], order[1]);
  EXPECT_FALSE(told.inOrder(order.data()));
}

}  // namespace
