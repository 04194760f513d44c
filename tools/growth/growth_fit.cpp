/*
 * Picks the growth class that best matches how a count or time rises with N, and words it as text.
 * fitLines() gathers one column per measure, describeSeries() drops unusable points and writes a
 * line, and fitBest() compares the classes by relative error, using growthValue() for their
 * shapes. The n and y spans are read by the same index, so they must match in length.
 */
#include "growth_fit.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace growth {

namespace {

constexpr std::array<Growth, 5> kClasses{Growth::kLogN, Growth::kN,
                                         Growth::kNLogN, Growth::kNSquared,
                                         Growth::kNCubed};

// A fit needs at least this many sizes to tell the classes apart.
constexpr size_t kMinPoints = 3;

}  // namespace

std::string_view growthName(Growth g) {
  switch (g) {
    case Growth::kLogN:
      return "log N";
    case Growth::kN:
      return "N";
    case Growth::kNLogN:
      return "N log N";
    case Growth::kNSquared:
      return "N^2";
    case Growth::kNCubed:
      return "N^3";
  }
  return "?";
}

// For n = 8 the classes give 3, 8, 24, 64 and 512; at n = 1 both logarithmic ones give 0.
double growthValue(Growth g, double n) {
  switch (g) {
    case Growth::kLogN:
      return std::log2(n);
    case Growth::kN:
      return n;
    case Growth::kNLogN:
      return n * std::log2(n);
    case Growth::kNSquared:
      return n * n;
    case Growth::kNCubed:
      return n * n * n;
  }
  return 0;
}

// Fits y = c * g(n) by least squares, with c = sum(y g) / sum(g g). For n = 2, 4, 8 and y = 2, 8,
// 24, N log N has both sums at 644, so c = 1 with no error. The input must not be empty, and the
// mean of y must not be 0.
GrowthFit fitBest(std::span<const double> n, std::span<const double> y) {
  double meanY = 0;
  for (const double v : y) meanY += v;
  meanY /= static_cast<double>(y.size());

  GrowthFit best;
  bool first = true;
  for (const Growth g : kClasses) {
    double sumYG = 0;
    double sumGG = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      const double gi = growthValue(g, n[i]);
      sumYG += y[i] * gi;
      sumGG += gi * gi;
    }
    const double c = sumYG / sumGG;
    double sumSquares = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      const double residual = y[i] - c * growthValue(g, n[i]);
      sumSquares += residual * residual;
    }
    // Dividing by the mean makes the error a fraction, comparable between counts and seconds.
    const double rms =
        std::sqrt(sumSquares / static_cast<double>(n.size())) / meanY;
    // A tie keeps the earlier, slower-growing class.
    if (first || rms < best.rms) best = {g, c, rms};
    first = false;
  }
  return best;
}

std::string describeSeries(std::string_view name, std::span<const double> n,
                           std::span<const double> y, double minValue,
                           std::string_view emptyReason) {
  std::vector<double> fitN;
  std::vector<double> fitY;
  for (size_t i = 0; i < n.size(); ++i) {
    // Zero also stands for an unknown time, so it is dropped even when minValue is 0.
    if (y[i] != 0 && y[i] >= minValue) {
      fitN.push_back(n[i]);
      fitY.push_back(y[i]);
    }
  }
  // The precision bounds the read, since a string_view need not end in NUL; a name over 15
  // characters is cut to fit label.
  char label[16];
  std::snprintf(label, sizeof label, "%-9.*s", static_cast<int>(name.size()),
                name.data());
  std::string line = label;
  if (fitN.empty()) return line + " " + std::string(emptyReason);
  if (fitN.size() < kMinPoints) {
    return line + " too few sizes to fit (" + std::to_string(fitN.size()) + ")";
  }
  const GrowthFit fit = fitBest(fitN, fitY);
  char text[96];
  std::snprintf(text, sizeof text, " ~ %.3g %s   (rms %.1f%%)", fit.coefficient,
                std::string(growthName(fit.growth)).c_str(), fit.rms * 100);
  return line + text;
}

std::string fitLines(const Run& run) {
  std::vector<double> n;
  std::vector<double> compares;
  std::vector<double> swaps;
  std::vector<double> copies;
  std::vector<double> seconds;
  for (const Pass& p : run.passes) {
    n.push_back(static_cast<double>(p.N));
    compares.push_back(static_cast<double>(p.compares));
    swaps.push_back(static_cast<double>(p.swaps));
    copies.push_back(static_cast<double>(p.copies));
    // A missing time still adds an entry, which keeps seconds aligned with n; describeSeries()
    // then leaves the 0 out.
    seconds.push_back(p.seconds.value_or(0));
  }
  std::string lines =
      describeSeries("compares", n, compares, 0,
                     "none: no counted comparisons (myCompare)") +
      "\n" +
      describeSeries("swaps", n, swaps, 0,
                     "none: no counted exchanges (arrSwap)") +
      "\n" +
      describeSeries("copies", n, copies, 0,
                     "none: no counted copies (myCopy)") +
      "\n";
  if (run.withReport) {
    lines +=
        describeSeries("time", n, seconds, kMinFittedSeconds,
                       "all under a microsecond: clock noise, not fitted") +
        "\n";
  }
  return lines;
}

}  // namespace growth
