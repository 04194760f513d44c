#include "growth_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using tools::Growth;

std::vector<double> sweepSizes() {
  std::vector<double> n;
  for (int p = 1; p <= 20; ++p) n.push_back(std::ldexp(1.0, p));
  return n;
}

// Series of every class under multiplicative log-normal noise of 10%, more
// than a measured time shows: the relative fit on the upper half of the
// sizes names the class in at least 99% of the trials.
TEST(GrowthFitTest, FindsTheClassUnderTenPercentNoise) {
  struct Case {
    Growth growth;
    double coefficient;
  };
  const std::vector<Case> cases{{Growth::kLogN, 3.5},
                                {Growth::kN, 0.75},
                                {Growth::kNLogN, 1.85},
                                {Growth::kNSquared, 0.25},
                                {Growth::kNCubed, 2e-9}};
  constexpr int kTrials = 1000;
  const std::vector<double> n = sweepSizes();
  for (const Case& c : cases) {
    std::mt19937 random(20261221);
    std::normal_distribution<double> noise(0.0, 0.1);
    int right = 0;
    double coefficients = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      std::vector<double> y;
      for (const double v : n) {
        y.push_back(c.coefficient * tools::growthValue(c.growth, v) *
                    std::exp(noise(random)));
      }
      const tools::GrowthFit fit = tools::fitBest(n, y);
      right += fit.growth == c.growth ? 1 : 0;
      coefficients += fit.coefficient;
    }
    EXPECT_GE(right, kTrials * 99 / 100) << tools::growthName(c.growth);
    // The relative fit's coefficient sits a little below the median of the
    // noise (about 1% here), never far off.
    EXPECT_NEAR(coefficients / kTrials, c.coefficient, 0.06 * c.coefficient)
        << tools::growthName(c.growth);
  }
}

// Counts with lower-order terms, whose smallest sizes lie well below
// c g(N): the class and the coefficient, fitted where those terms have
// faded, meet the count at the largest N within 5%; a pure c g(N) gives c
// exactly.
TEST(GrowthFitTest, FitsTheCoefficientWhereLowerOrderTermsHaveFaded) {
  struct Case {
    const char* what;
    double (*count)(double n);
    Growth growth;
  };
  const std::vector<Case> cases{
      {"insertion sort swaps", [](double n) { return 0.25 * n * n - 0.25 * n; },
       Growth::kNSquared},
      {"heapsort-like compares",
       [](double n) { return 1.9 * n * std::log2(n) - 2.5 * n + 7; },
       Growth::kNLogN},
      {"N + 20 log N", [](double n) { return n + 20 * std::log2(n); },
       Growth::kN},
      {"pure N^3", [](double n) { return 0.125 * n * n * n; }, Growth::kNCubed},
      {"heapsort compares on equal values", [](double n) { return 3 * n - 6; },
       Growth::kN},
      {"2 N log2 N - 3 N",
       [](double n) { return 2 * n * std::log2(n) - 3 * n; }, Growth::kNLogN},
  };
  constexpr double kTolerance = 0.05;
  const std::vector<double> n = sweepSizes();
  for (const Case& c : cases) {
    std::vector<double> y;
    for (const double v : n) y.push_back(c.count(v));
    const std::string line = tools::describeSeries("count", n, y, 0, "-");
    const std::string start = "count     ~ ";
    ASSERT_TRUE(line.starts_with(start)) << c.what << ": " << line;
    size_t digits = 0;
    const double printed = std::stod(line.substr(start.size()), &digits);
    EXPECT_TRUE(line.substr(start.size() + digits)
                    .starts_with(" " +
                                 std::string(tools::growthName(c.growth)) +
                                 "   (fitted on N >= "))
        << c.what << ": " << line;
    const double largest = n.back();
    EXPECT_NEAR(printed * tools::growthValue(c.growth, largest),
                c.count(largest), kTolerance * c.count(largest))
        << c.what << ": " << line;
  }
  std::vector<double> cubes;
  std::vector<double> linear;
  for (const double v : n) {
    cubes.push_back(0.125 * v * v * v);
    linear.push_back(3 * v - 6);
  }
  EXPECT_EQ(tools::fitBest(n, cubes).coefficient, 0.125);
  // Over every size the - 6 would weigh most; where the class is chosen,
  // the count is 3 N.
  EXPECT_EQ(tools::describeSeries("compares", n, linear, 0, "-"),
            "compares  ~ 3 N   (fitted on N >= 4096; rms 0.0%, slope 1.00)");
}

TEST(GrowthFitTest, MeasuresTheExponentOnTheLargerSizes) {
  const std::vector<double> n = sweepSizes();
  std::vector<double> y;
  for (const double v : n) y.push_back(3 * std::pow(v, 1.25));
  const tools::GrowthFit fit = tools::fitBest(n, y);
  ASSERT_TRUE(fit.slope.has_value());
  EXPECT_NEAR(*fit.slope, 1.25, 0.02);

  // Too few sizes for a slope: four are needed.
  const std::vector<double> three(n.begin(), n.begin() + 3);
  const std::vector<double> y3(y.begin(), y.begin() + 3);
  EXPECT_FALSE(tools::fitBest(three, y3).slope.has_value());
}

TEST(GrowthFitTest, SaysWhenTwoClassesCannotBeToldApart) {
  const std::vector<double> n = sweepSizes();
  std::vector<double> nLogN;
  std::vector<double> between;  // N^1.047: as near N as N log N here
  for (const double v : n) {
    nLogN.push_back(2 * v * std::log2(v));
    between.push_back(std::pow(v, 1.047));
  }
  const tools::GrowthFit clear = tools::fitBest(n, nLogN);
  EXPECT_EQ(clear.growth, Growth::kNLogN);
  EXPECT_FALSE(clear.ambiguous());
  const std::string one = tools::describeSeries("compares", n, nLogN, 0, "-");
  // N log2 N grows as N^(1 + 1/ln N): a slope near 1.1 at these sizes.
  EXPECT_EQ(
      one,
      "compares  ~ 2 N log N   (fitted on N >= 2048; rms 0.0%, slope 1.10)");

  const tools::GrowthFit close = tools::fitBest(n, between);
  EXPECT_TRUE(close.ambiguous());
  EXPECT_LE(close.runnerUpRms, 1.1 * close.classRms);
  EXPECT_EQ(tools::describeSeries("time", n, between, 0, "-"),
            "time      ~ N or N log N (cannot tell apart at these sizes; "
            "slope 1.05)");
}

TEST(GrowthFitTest, DescribesZerosNoiseAndTooFewSizes) {
  const std::vector<double> n = sweepSizes();
  std::vector<double> zeros(n.size(), 0.0);
  std::vector<double> tiny(n.size(), 3e-8);
  std::vector<double> mostlyZero(n.size(), 0.0);
  mostlyZero[5] = 7;
  mostlyZero[9] = 9;
  EXPECT_EQ(tools::describeSeries("swaps", n, zeros, 0, "none: why"),
            "swaps     none: why");
  EXPECT_EQ(tools::describeSeries("time", n, tiny, 1e-6, "under a us"),
            "time      under a us");
  EXPECT_EQ(tools::describeSeries("copies", n, mostlyZero, 0, "-"),
            "copies    too few sizes to fit (2 of N >= 16; 4 needed)");
}

TEST(GrowthFitTest, LeavesZerosAndSmallValuesOutOfTheFit) {
  // A quadratic series whose small sizes read 0 or sit under the floor: the
  // fit over the rest is still exact, its slope that of N^2.
  const std::vector<double> n = sweepSizes();
  std::vector<double> y;
  for (const double v : n) {
    y.push_back(v < 64 ? (v < 8 ? 0.0 : 1e-9) : 4 * v * v);
  }
  EXPECT_EQ(tools::describeSeries("time", n, y, 1e-6, "-"),
            "time      ~ 4 N^2   (fitted on N >= 16384; rms 0.0%, slope 2.00)");
}

}  // namespace
