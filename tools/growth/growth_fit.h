// Fitting a measured series to the growth classes log N, N, N log N, N^2
// and N^3 by least squares, the way micro-benchmark libraries report
// complexity.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run_data.h"

namespace growth {

enum class Growth { kLogN, kN, kNLogN, kNSquared, kNCubed };

// "log N", "N", "N log N", "N^2" or "N^3".
std::string_view growthName(Growth g);

// g(n) for the class g.
double growthValue(Growth g, double n);

struct GrowthFit {
  Growth growth = Growth::kN;
  double coefficient = 0;  // y is about coefficient * g(N)
  double rms = 0;          // RMS of the residuals divided by the mean of y
};

// The best fit of y over n among the five classes: for each class g the
// least-squares coefficient is sum(y g(n)) / sum(g(n)^2), and the class with
// the smallest normalised RMS error wins. Assumes n.size() == y.size() and
// at least one n > 1.
GrowthFit fitBest(std::span<const double> n, std::span<const double> y);

// One line about a series: its best fit, as "compares  ~ 1.85 N log N   (rms
// 2.1%)", fitted over the sizes whose value is at least minValue and not 0;
// or why it was not fitted. emptyReason says why a series has no such
// value.
std::string describeSeries(std::string_view name, std::span<const double> n,
                           std::span<const double> y, double minValue,
                           std::string_view emptyReason);

// Times below this are clock noise and stay out of a fit.
inline constexpr double kMinFittedSeconds = 1e-6;

// The fit lines of a run, each ended by a line feed: compares, swaps,
// copies and, when the console report was read, the time. A series that
// is 0 everywhere names the primitive that was never called.
std::string fitLines(const Run& run);

}  // namespace growth
