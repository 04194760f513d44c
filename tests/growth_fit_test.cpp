#include "growth_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using growth::Growth;

std::vector<double> sweepSizes() {
  std::vector<double> n;
  for (int p = 1; p <= 20; ++p) n.push_back(std::ldexp(1.0, p));
  return n;
}

TEST(GrowthFitTest, PicksTheClassOfASyntheticSeriesAndItsCoefficient) {
  struct Case {
    Growth growth;
    double coefficient;
  };
  const std::vector<Case> cases{{Growth::kLogN, 3.5},
                                {Growth::kN, 0.75},
                                {Growth::kNLogN, 1.85},
                                {Growth::kNSquared, 0.25},
                                {Growth::kNCubed, 2e-9}};
  const std::vector<double> n = sweepSizes();
  for (const Case& c : cases) {
    // Noise of +-0.5%, alternating, so the fit is not exact.
    std::vector<double> y;
    for (size_t i = 0; i < n.size(); ++i) {
      const double noise = i % 2 == 0 ? 1.005 : 0.995;
      y.push_back(c.coefficient * growth::growthValue(c.growth, n[i]) * noise);
    }
    const growth::GrowthFit fit = growth::fitBest(n, y);
    EXPECT_EQ(fit.growth, c.growth) << growth::growthName(c.growth);
    EXPECT_NEAR(fit.coefficient, c.coefficient, 0.01 * c.coefficient)
        << growth::growthName(c.growth);
    EXPECT_LT(fit.rms, 0.02) << growth::growthName(c.growth);
  }
}

TEST(GrowthFitTest, DescribesAFitZerosAndNoise) {
  const std::vector<double> n = sweepSizes();
  std::vector<double> nLogN;
  std::vector<double> zeros(n.size(), 0.0);
  std::vector<double> tiny(n.size(), 3e-8);
  std::vector<double> mostlyZero(n.size(), 0.0);
  for (const double v : n) nLogN.push_back(2 * v * std::log2(v));
  mostlyZero[5] = 7;
  mostlyZero[9] = 9;

  EXPECT_EQ(growth::describeSeries("compares", n, nLogN, 0, "-"),
            "compares  ~ 2 N log N   (rms 0.0%)");
  EXPECT_EQ(growth::describeSeries("swaps", n, zeros, 0, "all zero: why"),
            "swaps     all zero: why");
  EXPECT_EQ(growth::describeSeries("time", n, tiny, 1e-6, "under a us"),
            "time      under a us");
  EXPECT_EQ(growth::describeSeries("copies", n, mostlyZero, 0, "-"),
            "copies    too few sizes to fit (2)");
}

TEST(GrowthFitTest, LeavesZerosAndSmallValuesOutOfTheFit) {
  // A quadratic series whose small sizes read 0 or sit under the floor: the
  // fit over the rest is still exact.
  const std::vector<double> n = sweepSizes();
  std::vector<double> y;
  for (const double v : n)
    y.push_back(v < 64 ? (v < 8 ? 0.0 : 1e-9) : 4 * v * v);
  const std::string line = growth::describeSeries("time", n, y, 1e-6, "-");
  EXPECT_EQ(line, "time      ~ 4 N^2   (rms 0.0%)");
}

}  // namespace
