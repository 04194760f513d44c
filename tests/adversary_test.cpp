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
  }
}

}  // namespace
