#include "prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using tools::Growth;
using verdict::predictSeconds;

std::vector<double> sizes(int count) {
  std::vector<double> n;
  for (int k = 1; k <= count; ++k) n.push_back(std::ldexp(1.0, k));
  return n;
}

// Times of a sort whose work is c * g(N) plus a fixed cost per size.
std::vector<double> timesOf(const std::vector<double>& n, double c,
                            double (*g)(double), double fixed) {
  std::vector<double> t;
  for (const double x : n) t.push_back(c * g(x) + fixed);
  return t;
}

double square(double n) { return n * n; }
double nLogN(double n) { return n * std::log2(n); }

// The growth the times show carries the last timed size to the next one.
TEST(Prediction, ScalesTheLastSizeByTheGrowthTheTimesFit) {
  const std::vector<double> n = sizes(17);  // to 131072
  struct Case {
    const char* name;
    double (*g)(double);
    double c;
    Growth growth;
  } cases[] = {
      {"insertion sort", square, 2.5e-10, Growth::kNSquared},
      {"heap sort", nLogN, 6e-9, Growth::kNLogN},
  };
  for (const Case& c : cases) {
    const std::vector<double> t = timesOf(n, c.c, c.g, 2e-6);
    const auto predicted = predictSeconds(262144, n, t);
    ASSERT_TRUE(predicted) << c.name;
    EXPECT_EQ(predicted->growth, c.growth) << c.name;
    const double expected = c.c * c.g(262144);
    EXPECT_NEAR(predicted->seconds, expected, 0.02 * expected) << c.name;
  }
}

// Sizes under a millisecond are noise: while fewer than two sizes took
// longer there is nothing to predict from, and with two the guess is N^2.
TEST(Prediction, NeedsTwoSizesThatTookAMillisecond) {
  const std::vector<double> n = sizes(12);
  std::vector<double> t(n.size(), 5e-4);
  EXPECT_FALSE(predictSeconds(8192, n, t));
  t.back() = 0.004;  // one timed size: 4096
  EXPECT_FALSE(predictSeconds(8192, n, t));
  t[t.size() - 2] = 0.001;  // 2048 and 4096, a quadratic step
  const auto predicted = predictSeconds(8192, n, t);
  ASSERT_TRUE(predicted);
  EXPECT_EQ(predicted->growth, Growth::kNSquared);
  EXPECT_DOUBLE_EQ(predicted->seconds, 0.016);
  EXPECT_FALSE(predictSeconds(8192, {}, {}));
}

// A size runs only if twice its prediction fits in the time left.
TEST(Prediction, LeavesRoomForABusyMachine) {
  const verdict::Prediction predicted{Growth::kNSquared, 100};
  EXPECT_TRUE(verdict::fitsIn(predicted, 200));
  EXPECT_FALSE(verdict::fitsIn(predicted, 199));
  EXPECT_FALSE(verdict::fitsIn(predicted, 0));
}

}  // namespace
