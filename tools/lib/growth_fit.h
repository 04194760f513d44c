// Fitting a measured series to the growth classes log N, N, N log N, N^2
// and N^3 by relative least squares, and measuring its growth exponent.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run_data.h"

namespace tools {

enum class Growth { kLogN, kN, kNLogN, kNSquared, kNCubed };

// "log N", "N", "N log N", "N^2" or "N^3".
std::string_view growthName(Growth g);

// g(n) for the class g.
double growthValue(Growth g, double n);

struct GrowthFit {
  // Every fit is made on the upper half of the sizes (at least four of
  // them), from N = fittedFrom, where the lower-order terms of the smallest
  // sizes have faded. The class whose fit there has the smallest error:
  Growth growth = Growth::kN;
  double classRms = 0;  // RMS of that fit's relative residuals (y - c g) / y
  Growth runnerUp = Growth::kN;  // the class with the next smallest error
  double runnerUpRms = 0;
  // y is about coefficient * g(N) there; rms is that fit's (classRms).
  double coefficient = 0;
  double rms = 0;
  double fittedFrom = 0;
  // The least-squares slope of log y over log N on the same sizes; none
  // with fewer than four sizes.
  std::optional<double> slope;

  // Whether the runner-up's error is within 10% of the winner's, so that
  // these sizes cannot tell the two classes apart.
  bool ambiguous() const;
};

// The best fit of y over n among the five classes, on the upper sizes.
// For each class g the coefficient c minimises sum(((y - c g(n)) / y)^2),
// so that every size weighs the same: c = sum(g / y) / sum((g / y)^2); the
// class with the smallest RMS relative error wins. Assumes n.size() ==
// y.size() >= 2, n ascending, and every n > 1 and y > 0.
GrowthFit fitBest(std::span<const double> n, std::span<const double> y);

// What a fit says, as every tool writes it: "3 N", or "N log N or N
// (cannot tell apart)" when the sizes cannot tell the two classes apart.
std::string fitText(const GrowthFit& fit);

// The fit of y over the sizes whose value is at least minValue and not 0;
// none when fewer than four of them are sizes of at least N = 16.
std::optional<GrowthFit> fitSeries(std::span<const double> n,
                                   std::span<const double> y, double minValue);

// One line about a series: its best fit, as "compares  ~ 1.79 N log N
// (fitted on N >= 16384; rms 2.1%, slope 1.08)", fitted as fitSeries() does;
// or why it was not fitted. emptyReason says why a series has no value to fit.
std::string describeSeries(std::string_view name, std::span<const double> n,
                           std::span<const double> y, double minValue,
                           std::string_view emptyReason);

// Times below this are clock noise and stay out of a fit.
inline constexpr double kMinFittedSeconds = 1e-6;

// The series of a run that the tools fit and draw, pass by pass.
struct RunSeries {
  std::vector<double> n, compares, swaps, copies, seconds;
};
RunSeries runSeries(const Run& run);

// The fit lines of a run, each ended by a line feed: compares, swaps,
// copies and, when the console report was read, the time. A series that
// is 0 everywhere names the primitive that was never called.
std::string fitLines(const Run& run);

}  // namespace tools
