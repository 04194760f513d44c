#include "growth_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

constexpr std::array<Growth, 5> kClasses{Growth::kLogN, Growth::kN,
                                         Growth::kNLogN, Growth::kNSquared,
                                         Growth::kNCubed};

// A fit needs at least this many sizes (of at least kMinFittedN) to tell
// the classes apart, and the slope at least kMinSlopePoints of them.
constexpr size_t kMinPoints = 4;
constexpr size_t kMinSlopePoints = 4;

// Below this size the lower-order terms of a sort's work outweigh its
// growth (N^3 fits 0, 1, 2, 3, 4 well): a fit needs kMinPoints sizes of at
// least this one.
constexpr double kMinFittedN = 16;

// Whether size n, with value y, counts towards those kMinPoints.
bool fittable(double n, double y, double minValue) {
  return n >= kMinFittedN && y != 0 && y >= minValue;
}

// Two classes whose errors differ by less than this factor cannot be told
// apart.
constexpr double kAmbiguity = 1.1;

// How many of the largest sizes, out of size, the class, the coefficient
// and the slope are fitted on: the upper half, at least kMinSlopePoints, or
// all there are (the sizes where the lower-order terms have faded, and
// enough of them to tell N from N log N through the noise of a time).
size_t upperCount(size_t size) {
  return std::min(size, std::max(kMinSlopePoints, size / 2));
}

// The least-squares slope of log y over log n, or none with fewer than
// kMinSlopePoints sizes.
std::optional<double> logLogSlope(std::span<const double> n,
                                  std::span<const double> y) {
  if (n.size() < kMinSlopePoints) return std::nullopt;
  const double count = static_cast<double>(n.size());
  double meanX = 0;
  double meanY = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    meanX += std::log(n[i]);
    meanY += std::log(y[i]);
  }
  meanX /= count;
  meanY /= count;
  double sxy = 0;
  double sxx = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    const double dx = std::log(n[i]) - meanX;
    sxy += dx * (std::log(y[i]) - meanY);
    sxx += dx * dx;
  }
  return sxy / sxx;
}

struct ClassFit {
  double coefficient;
  double rms;
};

// The c that minimises sum(((y - c g(n)) / y)^2), with the RMS of those
// relative residuals.
ClassFit relativeFit(Growth g, std::span<const double> n,
                     std::span<const double> y) {
  double sumRatio = 0;
  double sumSquares = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    const double ratio = growthValue(g, n[i]) / y[i];
    sumRatio += ratio;
    sumSquares += ratio * ratio;
  }
  const double c = sumRatio / sumSquares;
  double sumResiduals = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    const double residual = 1 - c * growthValue(g, n[i]) / y[i];
    sumResiduals += residual * residual;
  }
  return {c, std::sqrt(sumResiduals / static_cast<double>(n.size()))};
}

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

bool GrowthFit::ambiguous() const {
  return runnerUpRms <= kAmbiguity * classRms;
}

GrowthFit fitBest(std::span<const double> n, std::span<const double> y) {
  // The class is chosen where it is fitted: on the upper sizes, where the
  // lower-order terms have faded (3 N - 6 is 3 N there, while over every
  // size the - 6 of the smallest weighs most).
  const size_t count = upperCount(n.size());
  const std::span<const double> upperN = n.last(count);
  const std::span<const double> upperY = y.last(count);
  struct Candidate {
    Growth growth;
    ClassFit fit;
  };
  std::vector<Candidate> candidates;
  for (const Growth g : kClasses) {
    candidates.push_back({g, relativeFit(g, upperN, upperY)});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     return a.fit.rms < b.fit.rms;
                   });
  GrowthFit fit;
  fit.growth = candidates[0].growth;
  fit.classRms = candidates[0].fit.rms;
  fit.runnerUp = candidates[1].growth;
  fit.runnerUpRms = candidates[1].fit.rms;
  fit.coefficient = candidates[0].fit.coefficient;
  fit.rms = candidates[0].fit.rms;
  fit.fittedFrom = upperN.front();
  fit.slope = logLogSlope(upperN, upperY);
  return fit;
}

std::string fitText(const GrowthFit& fit) {
  if (fit.ambiguous()) {
    return std::string(growthName(fit.growth)) + " or " +
           std::string(growthName(fit.runnerUp)) + " (cannot tell apart)";
  }
  char coefficient[32];
  std::snprintf(coefficient, sizeof coefficient, "%.3g", fit.coefficient);
  return std::string(coefficient) + " " + std::string(growthName(fit.growth));
}

std::optional<GrowthFit> fitSeries(std::span<const double> n,
                                   std::span<const double> y, double minValue) {
  std::vector<double> fitN;
  std::vector<double> fitY;
  size_t large = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    if (y[i] != 0 && y[i] >= minValue) {
      fitN.push_back(n[i]);
      fitY.push_back(y[i]);
      large += fittable(n[i], y[i], minValue) ? 1U : 0U;
    }
  }
  if (large < kMinPoints) return std::nullopt;
  return fitBest(fitN, fitY);
}

std::string describeSeries(std::string_view name, std::span<const double> n,
                           std::span<const double> y, double minValue,
                           std::string_view emptyReason) {
  size_t valued = 0;
  size_t fitted = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    valued += y[i] != 0 && y[i] >= minValue ? 1U : 0U;
    fitted += fittable(n[i], y[i], minValue) ? 1U : 0U;
  }
  char label[16];
  std::snprintf(label, sizeof label, "%-9.*s", static_cast<int>(name.size()),
                name.data());
  const std::string line = label;
  if (valued == 0) return line + " " + std::string(emptyReason);
  const std::optional<GrowthFit> fit = fitSeries(n, y, minValue);
  if (!fit) {
    char few[96];
    std::snprintf(few, sizeof few,
                  " too few sizes to fit (%zu of N >= %.0f; %zu needed)",
                  fitted, kMinFittedN, kMinPoints);
    return line + few;
  }
  char slope[32] = "";
  if (fit->slope) std::snprintf(slope, sizeof slope, "slope %.2f", *fit->slope);
  char text[160];
  if (fit->ambiguous()) {
    std::snprintf(text, sizeof text,
                  " ~ %s or %s (cannot tell apart at these sizes%s%s)",
                  std::string(growthName(fit->growth)).c_str(),
                  std::string(growthName(fit->runnerUp)).c_str(),
                  fit->slope ? "; " : "", slope);
  } else {
    std::snprintf(
        text, sizeof text, " ~ %.3g %s   (fitted on N >= %.0f; rms %.1f%%%s%s)",
        fit->coefficient, std::string(growthName(fit->growth)).c_str(),
        fit->fittedFrom, fit->rms * 100, fit->slope ? ", " : "", slope);
  }
  return line + text;
}

RunSeries runSeries(const Run& run) {
  RunSeries s;
  for (const Pass& p : run.passes) {
    s.n.push_back(static_cast<double>(p.N));
    s.compares.push_back(static_cast<double>(p.compares));
    s.swaps.push_back(static_cast<double>(p.swaps));
    s.copies.push_back(static_cast<double>(p.copies));
    s.seconds.push_back(p.seconds.value_or(0));
  }
  return s;
}

std::string fitLines(const Run& run) {
  const RunSeries s = runSeries(run);
  std::string lines =
      describeSeries("compares", s.n, s.compares, 0,
                     "none: no counted comparisons (myCompare)") +
      "\n" +
      describeSeries("swaps", s.n, s.swaps, 0,
                     "none: no counted exchanges (arrSwap)") +
      "\n" +
      describeSeries("copies", s.n, s.copies, 0,
                     "none: no counted copies (myCopy)") +
      "\n";
  if (run.withReport) {
    lines +=
        describeSeries("time", s.n, s.seconds, kMinFittedSeconds,
                       "all under a microsecond: clock noise, not fitted") +
        "\n";
  }
  return lines;
}

}  // namespace tools
