// What the verdict plans to sort, before it sorts anything: the checks
// each option asks for, the sizes of each input, and whether a size fits
// in the time left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cases.h"
#include "draws.h"
#include "plan.h"
#include "size_line.h"

namespace {

using verdict::Settings;

Settings with(int64_t maxN, std::vector<int64_t> sizes = {}) {
  Settings settings;
  settings.maxN = maxN;
  settings.sizes = std::move(sizes);
  return settings;
}

Settings drawn(std::vector<int64_t> sizes) {
  Settings settings;
  settings.drawn = std::move(sizes);
  return settings;
}

TEST(VerdictPlanTest, PlansTheChecksEachOptionAsksFor) {
  struct Row {
    const char* name;
    Settings settings;
    bool oneCase, exhaustive, certification, probe, random;
    size_t inputs;  // named inputs but random
  };
  Settings sorted;
  sorted.only = inputs::Pattern::kSorted;
  Settings random;
  random.only = inputs::Pattern::kRandom;
  Settings one;
  one.values = std::vector<int32_t>{3, 2, 1};
  const std::vector<Row> rows{
      {"everything", Settings{}, false, true, true, true, true,
       std::size(inputs::kInputs) - 1},
      {"--input sorted", sorted, false, false, false, false, false, 1},
      {"--input random", random, false, false, false, false, true, 0},
      {"--case", one, true, false, false, false, false, 0},
  };
  for (const Row& row : rows) {
    const verdict::Plan plan = verdict::planOf(row.settings);
    EXPECT_EQ(plan.oneCase, row.oneCase) << row.name;
    EXPECT_EQ(plan.exhaustive, row.exhaustive) << row.name;
    EXPECT_EQ(plan.certification, row.certification) << row.name;
    EXPECT_EQ(plan.probe, row.probe) << row.name;
    EXPECT_EQ(plan.random, row.random) << row.name;
    EXPECT_EQ(plan.inputs.size(), row.inputs) << row.name;
    EXPECT_EQ(std::count(plan.inputs.begin(), plan.inputs.end(),
                         inputs::Pattern::kRandom),
              0)
        << row.name;
  }
  EXPECT_EQ(verdict::planOf(sorted).inputs.front(), inputs::Pattern::kSorted);
}

// Every input but random: each N from 0 to 33, the powers of two (each
// with its line) and the other sizes below them, under --max-n, with the
// sizes asked for whatever the cap.
TEST(VerdictPlanTest, ChoosesTheSizesOfEachInput) {
  struct Row {
    const char* name;
    Settings settings;
    bool random;  // randomOtherSizes, else inputSizes
    int powers;   // the sizes with a line each
    int small;    // not powers, from 0 to 33
    int others;   // not powers, above 33
    int64_t largest;
  };
  const std::vector<Row> rows{
      {"an input", Settings{}, false, 14, 29, 79, 16384},
      {"an input to --max-n 128", with(128), false, 7, 29, 22, 128},
      {"an input to --max-n 2", with(2), false, 1, 2, 0, 2},
      {"an input with sizes beyond --max-n", with(1024, {1500, 3000}), false,
       10, 29, 67, 3000},
      {"random beside the sweep", Settings{}, true, 0, 0, 104, 2097151},
      {"random to --max-n 16384", with(16384), true, 0, 0, 88, 16383},
      {"random with small sizes asked for", with(1024, {5, 7, 64}), true, 0, 2,
       65, 1023},
      {"an input with sizes drawn", drawn({100, 3000, 5000, 100000}), false, 14,
       29, 81, 16384},
      {"random with sizes drawn", drawn({100, 3000, 5000, 100000}), true, 0, 0,
       108, 2097151},
  };
  for (const Row& row : rows) {
    const std::vector<int64_t> sizes =
        row.random ? verdict::randomOtherSizes(row.settings)
                   : verdict::inputSizes(row.settings);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << row.name;
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end())
        << row.name;
    int powers = 0;
    int small = 0;
    int others = 0;
    for (const int64_t N : sizes) {
      if (verdict::isPowerOfTwo(N)) {
        ++powers;
      } else if (N <= verdict::kEverySizeUpTo) {
        ++small;
      } else {
        ++others;
      }
    }
    EXPECT_EQ(powers, row.powers) << row.name;
    EXPECT_EQ(small, row.small) << row.name;
    EXPECT_EQ(others, row.others) << row.name;
    ASSERT_FALSE(sizes.empty()) << row.name;
    EXPECT_EQ(sizes.back(), row.largest) << row.name;
  }
  // The probe at its own sizes and at those drawn that every input meets.
  EXPECT_EQ(verdict::probeSizes(Settings{}), (std::vector<int64_t>{64, 1024}));
  EXPECT_EQ(verdict::probeSizes(drawn({40, 100, 3000, 5000})),
            (std::vector<int64_t>{40, 64, 100, 1024, 3000}));
  EXPECT_TRUE(verdict::asked(with(1024, {1500}), 1500));
  EXPECT_FALSE(verdict::asked(with(1024, {1500}), 1024));
  for (const int64_t N : {0, 1, 3, 6, 1023}) {
    EXPECT_FALSE(verdict::isPowerOfTwo(N)) << N;
  }
}

TEST(VerdictPlanTest, SortsEveryArrayOfTheFamilies) {
  const std::vector<verdict::Job> exhaustive = verdict::exhaustiveJobs();
  EXPECT_EQ(exhaustive.size(), 54425u);
  EXPECT_EQ(static_cast<int64_t>(exhaustive.size()),
            verdict::exhaustivePermutations() + verdict::exhaustiveZeroOnes());
  EXPECT_EQ(exhaustive[0].name, "values");
  EXPECT_EQ(exhaustive[1].name, "values 1");
  EXPECT_EQ(exhaustive[3].name, "values 2, 1");
  const std::vector<verdict::Job> certification = verdict::certificationJobs();
  EXPECT_EQ(certification.size(), 1860u);
  for (const verdict::Job& job : certification) {
    ASSERT_TRUE(job.name.starts_with("certification ")) << job.name;
    EXPECT_FALSE(job.orderingBound) << job.name;
  }
  Settings values;
  values.values = std::vector<int32_t>{3, 2, 1};
  EXPECT_EQ(verdict::oneCaseJob(values).name, "values 3, 2, 1");
  Settings one;
  one.one = inputs::parseIdentity("plateau m=16 reverse_front n=1025 shifted");
  const verdict::Job job = verdict::oneCaseJob(one);
  EXPECT_EQ(job.name,
            "certification plateau m=16 reverse_front n=1025 shifted");
  EXPECT_EQ(job.values.size(), 1025u);
}

// A size runs while its predicted time, twice over, fits in what is left;
// past the limit nothing runs, predicted or not.
TEST(VerdictPlanTest, RunsASizeOnlyIfItFitsInTheTimeLeft) {
  // A quadratic sort whose N = 4096 took 1 s: N = 8192 takes about 4 s.
  std::vector<double> sizes;
  std::vector<double> seconds;
  for (double n = 512; n <= 4096; n *= 2) {
    sizes.push_back(n);
    seconds.push_back(n * n / (4096.0 * 4096.0));
  }
  struct Row {
    const char* name;
    int64_t N;
    double limit, elapsed;
    bool runs;
    bool predicted;
  };
  const std::vector<Row> rows{
      {"room for twice the prediction", 8192, 100, 1, true, false},
      {"not room for twice the prediction", 8192, 5, 0.5, false, true},
      {"just room", 8192, 10, 2, true, false},
      {"the limit has passed", 8192, 5, 5, false, true},
      {"a small size past the limit", 2, 5, 6, false, false},
  };
  for (const Row& row : rows) {
    const bool unpredicted = row.N < 512;
    const auto skip =
        verdict::skipOf(row.N, row.limit, row.elapsed,
                        unpredicted ? std::vector<double>{} : sizes,
                        unpredicted ? std::vector<double>{} : seconds);
    EXPECT_EQ(!skip, row.runs) << row.name;
    if (!skip) continue;
    EXPECT_EQ(skip->predicted.has_value(), row.predicted) << row.name;
    EXPECT_DOUBLE_EQ(skip->left, row.limit - row.elapsed) << row.name;
    if (skip->predicted) {
      EXPECT_EQ(skip->predicted->growth, tools::Growth::kNSquared) << row.name;
      EXPECT_NEAR(skip->predicted->seconds, 4, 0.01) << row.name;
    }
  }
  // Sizes that took no time tell nothing: a size runs while time is left.
  EXPECT_FALSE(verdict::skipOf(1 << 20, 600, 1, std::vector<double>{2, 4},
                               std::vector<double>{1e-6, 2e-6}));
}

}  // namespace

namespace {

// The sizes a run draws: as many of each parity in each range, none a
// fixed size, none a power of two, the same from the same seed.
TEST(VerdictDrawsTest, DrawsSizesOfEveryParityBesideTheFixedOnes) {
  const std::vector<int64_t> fixed = verdict::otherSizes();
  for (const uint64_t seed : {0ULL, 1ULL, 2ULL, 0xffffffffffffffffULL}) {
    const std::vector<int64_t> sizes = verdict::drawnSizes(seed);
    ASSERT_EQ(sizes.size(), size_t{2} * verdict::kDrawnPerRange) << seed;
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << seed;
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end());
    int counts[2][2] = {};  // [range][parity]
    for (const int64_t N : sizes) {
      EXPECT_GT(N, verdict::kEverySizeUpTo) << seed;
      EXPECT_LT(N, verdict::kOtherSizesUpTo) << seed;
      EXPECT_FALSE(verdict::isPowerOfTwo(N)) << N;
      EXPECT_EQ(std::find(fixed.begin(), fixed.end(), N), fixed.end()) << N;
      ++counts[N < verdict::kOtherSizesOfInputsUpTo ? 0 : 1][N % 2];
    }
    for (const auto& range : counts) {
      EXPECT_EQ(range[0], verdict::kDrawnPerRange / 2) << seed;
      EXPECT_EQ(range[1], verdict::kDrawnPerRange / 2) << seed;
    }
    EXPECT_EQ(verdict::drawnSizes(seed), sizes);
  }
  EXPECT_NE(verdict::drawnSizes(1), verdict::drawnSizes(2));
}

// The probe's array: N distinct values of 1..2N, not in order, the same
// from the same seed; and the adversary's input relabelled in its order.
TEST(VerdictDrawsTest, DrawsTheAdversarysValues) {
  for (const int64_t N : {1, 2, 64, 1024}) {
    const std::vector<int32_t> probe = verdict::probeArray(7, N);
    ASSERT_EQ(std::ssize(probe), N);
    std::vector<int32_t> sorted = probe;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_GE(sorted.front(), 1);
    EXPECT_LE(sorted.back(), 2 * N);
    EXPECT_EQ(verdict::probeArray(7, N), probe);
    if (N >= 64) {
      EXPECT_NE(probe, sorted) << N;
      EXPECT_NE(verdict::probeArray(8, N), probe) << N;
      // Not the ranks themselves, nor 1..N.
      EXPECT_GT(sorted.back(), N) << N;
    }
  }
  const std::vector<int32_t> ranks{3, 1, 4, 2, 5};
  const std::vector<int32_t> values = verdict::relabelled(7, ranks);
  ASSERT_EQ(values.size(), ranks.size());
  for (size_t i = 0; i < ranks.size(); ++i) {
    for (size_t j = 0; j < ranks.size(); ++j) {
      EXPECT_EQ(values[i] < values[j], ranks[i] < ranks[j]) << i << " " << j;
    }
    EXPECT_GE(values[i], 1);
    EXPECT_LE(values[i], 10);
  }
}

// A seed is a whole number of 64 bits in decimal, nothing else.
TEST(VerdictDrawsTest, ReadsASeed) {
  EXPECT_EQ(protocol::readSeed("0"), 0U);
  EXPECT_EQ(protocol::readSeed("18446744073709551615"), 18446744073709551615U);
  for (const char* bad : {"", "-1", "18446744073709551616", "1x", " 1", "+1"}) {
    EXPECT_FALSE(protocol::readSeed(bad)) << bad;
  }
}

}  // namespace
