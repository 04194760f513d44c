// How a timing twin measures a size: the batch it times together, the
// samples it takes, the inputs its sorts get, and the check of every
// result. A clock of the test's own stands in for the real one, so nothing
// here depends on a measured time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

using Sort = std::function<void(int32_t*, int32_t)>;

protocol::SizeTiming measure(
    FakeTime& time, int64_t N, const timing::Settings& settings,
    const Sort& sort = [](int32_t* a, int32_t n) { std::sort(a, a + n); }) {
  timing::Inputs inputs(inputs::Pattern::kRandom, N);
  return timing::measureSize(
      N, inputs, 25, settings,
      [&](int32_t* a, int32_t n) {
        time.now += time.costPerSort;
        ++time.sorts;
        sort(a, n);
      },
      [&time] { return time.now; });
}

// The batch lasts at least the clock's resolution a thousand times over,
// and not much more; the samples stop at the most asked for, or, past two,
// once they took the time asked for; a sort that alone lasts a thousand
// samples is not warmed up for.
TEST(TimingTest, BatchesSortsUntilASampleIsLongAgainstTheClock) {
  struct Case {
    int64_t N;
    int64_t costPerSort;  // nanoseconds
    int64_t batch;
    size_t samples;
    int64_t sorts;  // the warm-up ones too
  };
  timing::Settings settings;
  settings.mostSamples = 30;
  settings.sizeSeconds = 0.01;
  const std::vector<Case> cases{
      // 25 ns resolution: a sample of at least 25 us.
      // The warm-up: one sort, then the batch that reaches the target.
      {2, 4, 7500, 30, 1 + 7500 * 31},
      {64, 1000, 30, 30, 1 + 30 * 31},
      {1024, 30000, 1, 30, 31},
      // One sort of 20 ms: warmed up, then two samples pass the 10 ms.
      {1 << 20, 20000000, 1, 2, 3},
      // One of 30 ms lasts more than a thousand samples: no warm-up.
      {1 << 20, 30000000, 1, 2, 2},
      // 2 ms: five samples make the 10 ms.
      {1 << 16, 2000000, 1, 5, 6},
  };
  for (const Case& c : cases) {
    FakeTime time;
    time.costPerSort = c.costPerSort;
    const protocol::SizeTiming measured = measure(time, c.N, settings);
    EXPECT_EQ(measured.N, c.N);
    EXPECT_TRUE(measured.wrong.empty()) << c.N;
    EXPECT_GE(measured.batch * c.costPerSort, 25000) << c.N;
    EXPECT_LE(static_cast<double>(measured.batch * c.costPerSort),
              std::max(1.25 * 25000, static_cast<double>(c.costPerSort)))
        << c.N;
    EXPECT_EQ(measured.batch, c.batch) << c.N;
    EXPECT_EQ(measured.seconds.size(), c.samples) << c.N;
    EXPECT_EQ(time.sorts, c.sorts) << c.N;
    for (const double s : measured.seconds) {
      EXPECT_DOUBLE_EQ(s, static_cast<double>(c.costPerSort) * 1e-9) << c.N;
    }
    // Every sort had an input of its own, but at N = 2, where uniform
    // values in 1..2 make four inputs.
    EXPECT_EQ(measured.inputs, c.N == 2 ? 4 : c.sorts) << c.N;
  }
}

// Every sort, the warm-up ones too, gets an input the process has not
// sorted before, as long as the size has one; then the ones it had, in
// turn. The sequence is the same in every program.
TEST(TimingTest, NeverSortsAnInputTwiceWhileThereAreOthers) {
  for (const int64_t N : {2, 3, 64, 4096}) {
    std::vector<std::vector<int32_t>> given;
    FakeTime time;
    time.costPerSort = 1000;
    timing::Settings settings;
    settings.mostSamples = 5;
    measure(time, N, settings, [&](int32_t* a, int32_t n) {
      given.emplace_back(a, a + n);
      std::sort(a, a + n);
    });
    const std::set<std::vector<int32_t>> distinct(given.begin(), given.end());
    // Uniform values in 1..N: N^N inputs.
    const size_t exist = N == 2 ? 4 : N == 3 ? 27 : given.size();
    ASSERT_EQ(distinct.size(), std::min(exist, given.size())) << N;
    std::set<std::vector<int32_t>> before;
    for (size_t i = 0; i < given.size() && i < exist; ++i) {
      EXPECT_TRUE(before.insert(given[i]).second)
          << "N = " << N << ": input " << i << " was sorted before";
    }
    // Values as the sweep draws them, the same sequence every time.
    timing::Inputs again(inputs::Pattern::kRandom, N);
    std::vector<int32_t> a(static_cast<size_t>(N));
    for (size_t i = 0; i < given.size(); ++i) {
      again.next(a.data());
      EXPECT_EQ(a, given[i]) << "N = " << N << ", input " << i;
      for (const int32_t v : a) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, N);
      }
    }
  }
  // An input of fixed values has one.
  timing::Inputs sorted(inputs::Pattern::kSorted, 8);
  std::vector<int32_t> a(8);
  for (int i = 0; i < 100; ++i) sorted.next(a.data());
  EXPECT_EQ(sorted.distinct(), 1);
  EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A sort that came back wrong ends the size with what was wrong, and no
// time: not sorting, losing a value, or going wrong after a number of
// calls; a right one passes with every value in range.
TEST(TimingTest, ReportsNoTimeForSortsThatDidNotHappen) {
  struct Case {
    const char* what;
    Sort sort;
    std::string wrong;
  };
  int calls = 0;
  const std::vector<Case> cases{
      {"sorts nothing", [](int32_t*, int32_t) {}, "not in order"},
      {"loses a value",
       [](int32_t* a, int32_t n) {
         std::sort(a, a + n);
         a[0] = a[n - 1];
         std::sort(a, a + n);
       },
       "values changed"},
      {"stops after 100 calls",
       [&calls](int32_t* a, int32_t n) {
         if (++calls <= 100) std::sort(a, a + n);
       },
       "not in order"},
      {"sorts", [](int32_t* a, int32_t n) { std::sort(a, a + n); }, ""},
  };
  for (const Case& c : cases) {
    FakeTime time;
    time.costPerSort = 1000;
    const protocol::SizeTiming measured =
        measure(time, 64, timing::Settings{}, c.sort);
    EXPECT_EQ(measured.wrong, c.wrong) << c.what;
    EXPECT_EQ(measured.seconds.empty(), !c.wrong.empty()) << c.what;
    const auto line = protocol::readTimingLine(protocol::timingLine(measured));
    ASSERT_TRUE(line) << c.what;
    EXPECT_EQ(line->wrong, c.wrong) << c.what;
  }
  EXPECT_EQ(protocol::timingLine([] {
              protocol::SizeTiming t;
              t.N = 8;
              t.wrong = "not in order";
              return t;
            }()),
            "N = 8: wrong result (not in order)");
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
