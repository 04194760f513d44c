// How a timing twin measures a size: the batch it times together, the
// samples it takes, and the pool of inputs each sort gets a fresh copy of.
// A clock of the test's own stands in for the real one, so nothing here
// depends on a measured time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "measure.h"

namespace {

// The test's clock: it moves only when a sort runs, by a fixed cost.
struct FakeTime {
  int64_t now = 0;
  int64_t costPerSort = 0;
  int64_t sorts = 0;
};

protocol::SizeTiming measure(FakeTime& time, int64_t N,
                             const std::vector<int32_t>& pool,
                             const timing::Settings& settings,
                             double resolution = 25) {
  return timing::measureSize(
      N, pool, resolution, settings,
      [&time](int32_t* a, int32_t n) {
        time.now += time.costPerSort;
        ++time.sorts;
        std::sort(a, a + n);
      },
      [&time] { return time.now; });
}

// The batch lasts at least the clock's resolution a thousand times over,
// and not much more; the samples stop at the most asked for, or, past two,
// once they took the time asked for.
TEST(TimingTest, BatchesSortsUntilASampleIsLongAgainstTheClock) {
  struct Case {
    int64_t N;
    int64_t costPerSort;  // nanoseconds
    int64_t batch;
    size_t samples;
  };
  timing::Settings settings;
  settings.mostSamples = 30;
  settings.sizeSeconds = 0.01;
  const std::vector<Case> cases{
      // 25 ns resolution: a sample of at least 25 us.
      {2, 4, 7500, 30},
      {64, 1000, 30, 30},
      {1024, 30000, 1, 30},
      // One sort of 20 ms: two samples pass the 10 ms of the size.
      {1 << 20, 20000000, 1, 2},
      // 2 ms: five samples make the 10 ms.
      {1 << 16, 2000000, 1, 5},
  };
  for (const Case& c : cases) {
    FakeTime time;
    time.costPerSort = c.costPerSort;
    const std::vector<int32_t> pool =
        timing::makePool(inputs::Pattern::kRandom, c.N);
    const protocol::SizeTiming measured = measure(time, c.N, pool, settings);
    EXPECT_EQ(measured.N, c.N);
    EXPECT_GE(measured.batch * c.costPerSort, 25000) << c.N;
    EXPECT_LE(static_cast<double>(measured.batch * c.costPerSort),
              std::max(1.25 * 25000, static_cast<double>(c.costPerSort)))
        << c.N;
    EXPECT_EQ(measured.batch, c.batch) << c.N;
    EXPECT_EQ(measured.seconds.size(), c.samples) << c.N;
    for (const double s : measured.seconds) {
      EXPECT_DOUBLE_EQ(s, static_cast<double>(c.costPerSort) * 1e-9) << c.N;
    }
    EXPECT_EQ(measured.pool, timing::poolSize(c.N));
  }
}

// Every sort gets a fresh copy of the next input of the pool, in turn; the
// pool is the same in every program, and its inputs differ.
TEST(TimingTest, SortsFreshCopiesOfAPoolThatEveryProgramShares) {
  constexpr int64_t N = 4096;
  const std::vector<int32_t> pool =
      timing::makePool(inputs::Pattern::kRandom, N);
  ASSERT_EQ(pool, timing::makePool(inputs::Pattern::kRandom, N));
  const int64_t inputs = timing::poolSize(N);
  ASSERT_EQ(static_cast<int64_t>(pool.size()), inputs * N);
  std::set<std::vector<int32_t>> distinct;
  for (int64_t k = 0; k < inputs; ++k) {
    distinct.emplace(pool.begin() + k * N, pool.begin() + (k + 1) * N);
  }
  EXPECT_EQ(static_cast<int64_t>(distinct.size()), inputs);
  // Values as the sweep draws them.
  EXPECT_EQ(*std::min_element(pool.begin(), pool.end()), 1);
  EXPECT_EQ(*std::max_element(pool.begin(), pool.end()), N);

  int64_t now = 0;
  int64_t next = 0;
  int mismatches = 0;
  timing::Settings settings;
  settings.mostSamples = 3;
  timing::measureSize(
      N, pool, 25, settings,
      [&](int32_t* a, int32_t n) {
        const auto* input = pool.data() + (next % inputs) * N;
        if (!std::equal(a, a + n, input)) ++mismatches;
        ++next;
        now += 1000;
        std::sort(a, a + n);
      },
      [&] { return now; });
  EXPECT_GT(next, inputs) << "the pool was taken in turn more than once";
  EXPECT_EQ(mismatches, 0);
}

TEST(TimingTest, MeasuresTheClocksResolution) {
  int64_t now = 0;
  // A clock whose reading costs 3 ns and that steps in 10 ns.
  const double resolution = timing::clockResolution([&now] {
    now += 3;
    return now / 10 * 10;
  });
  EXPECT_EQ(resolution, 10);
}

}  // namespace
