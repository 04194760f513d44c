#include "growth_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "gnuplot.h"
#include "growth_fit.h"
#include "sweep_format.h"

namespace growth {

namespace {

using tools::fitSeries;
using tools::GrowthFit;
using tools::Pass;

// A column of the chart's data and how it is drawn.
struct Series {
  int column;
  const char* title;
  const char* colour;
};

// The columns of chartData(), from 1: the measured series, the references,
// then the fitted curve of each measured series.
enum Column {
  kN = 1,
  kCompares,
  kSwaps,
  kCopies,
  kSeconds,
  kLogN,
  kNLogN,
  kNSquared,
  kNCubed,
  kFirstFit
};
constexpr int kMeasured = kSeconds - kCompares + 1;

// The fit of each measured series, in column order, as the fit lines fit
// them.
std::array<std::optional<GrowthFit>, kMeasured> fits(const Run& run) {
  const tools::RunSeries s = tools::runSeries(run);
  return {fitSeries(s.n, s.compares, 0), fitSeries(s.n, s.swaps, 0),
          fitSeries(s.n, s.copies, 0),
          run.withReport ? fitSeries(s.n, s.seconds, tools::kMinFittedSeconds)
                         : std::nullopt};
}

// The value of column c in pass p; 0 where it is unknown.
double value(const Pass& p, int c) {
  const auto N = p.N;
  switch (c) {
    case kN:
      return static_cast<double>(N);
    case kCompares:
      return static_cast<double>(p.compares);
    case kSwaps:
      return static_cast<double>(p.swaps);
    case kCopies:
      return static_cast<double>(p.copies);
    case kSeconds:
      return p.seconds.value_or(0);
    case kLogN:
      return sweep::logReference(N);
    case kNLogN:
      return sweep::nLogNReference(N);
    case kNSquared:
      return static_cast<double>(sweep::squareReference(N));
    default:
      return static_cast<double>(sweep::cubeReference(N));
  }
}

std::string number(double v) { return tools::exactNumber(v); }

bool allZero(const Run& run, int c) {
  return std::all_of(run.passes.begin(), run.passes.end(),
                     [c](const Pass& p) { return value(p, c) == 0; });
}

// The smallest positive and the largest value of the columns over all
// passes; {0, 0} when none is positive.
std::pair<double, double> positiveRange(const Run& run,
                                        const std::vector<Series>& series) {
  double low = 0;
  double high = 0;
  for (const Series& s : series) {
    for (const Pass& p : run.passes) {
      const double v = value(p, s.column);
      if (v <= 0) continue;
      low = low == 0 ? v : std::min(low, v);
      high = std::max(high, v);
    }
  }
  return {low, high};
}

// Appends to script a plot of the series with the four references, each
// multiplied by scale / (its value at the largest N), inside yrange.
void appendPlot(std::ostringstream& script, const std::vector<Series>& data,
                const Run& run, double scale,
                std::pair<double, double> yrange) {
  const auto fitted = fits(run);
  constexpr std::array<Series, 4> kReferences{{{kLogN, "log N", "#56b4e9"},
                                               {kNLogN, "N log N", "#e69f00"},
                                               {kNSquared, "N^2", "#d55e00"},
                                               {kNCubed, "N^3", "#0072b2"}}};
  script << "set yrange [" << number(yrange.first) << ":"
         << number(yrange.second) << "]\n";
  script << "plot";
  const char* separator = " ";
  for (const Series& s : data) {
    script << separator << "ARG2 using 1:" << s.column
           << " with linespoints lw 2 pt 7 ps 0.8 lc rgb \"" << s.colour
           << "\" title \"" << s.title << "\"";
    separator = ", \\\n     ";
    const std::optional<GrowthFit>& fit =
        fitted[static_cast<size_t>(s.column - kCompares)];
    if (fit) {
      char coefficient[32];
      std::snprintf(coefficient, sizeof coefficient, "%.3g", fit->coefficient);
      script << separator
             << "ARG2 using 1:" << kFirstFit + (s.column - kCompares)
             << " with lines lw 1.5 dt 3 lc rgb \"" << s.colour
             << "\" title \"fit: " << coefficient << " "
             << tools::growthName(fit->growth) << "\"";
    }
  }
  for (const Series& r : kReferences) {
    const double factor = scale / value(run.passes.back(), r.column);
    if (!std::isfinite(factor)) continue;
    script << separator << "ARG2 using 1:($" << r.column << "*"
           << number(factor) << ") with lines lw 1 dt 2 lc rgb \"" << r.colour
           << "\" title \"" << r.title << " (reference)\"";
    separator = ", \\\n     ";
  }
  script << "\n";
}

}  // namespace

std::string chartData(const Run& run) {
  const auto fitted = fits(run);
  std::ostringstream data;
  data << "# N compares swaps copies_per_pass seconds logN NlogN N^2 N^3, "
          "then the fit of compares, swaps, copies and seconds\n";
  for (const Pass& p : run.passes) {
    for (int c = kN; c <= kNCubed; ++c) {
      const double v = value(p, c);
      data << (c == kN ? "" : " ") << (v > 0 ? number(v) : "NaN");
    }
    for (const std::optional<GrowthFit>& fit : fitted) {
      data << " "
           << (fit ? number(fit->coefficient *
                            tools::growthValue(fit->growth, value(p, kN)))
                   : "NaN");
    }
    data << "\n";
  }
  return data.str();
}

std::string chartScript(const Run& run, const std::string& note) {
  std::vector<Series> counts;
  if (!allZero(run, kCompares))
    counts.push_back({kCompares, "compares", "#9400d3"});
  if (!allZero(run, kSwaps)) counts.push_back({kSwaps, "swaps", "#009e73"});
  if (!allZero(run, kCopies)) {
    counts.push_back({kCopies,
                      "copies (per pass: increase of the run-wide count)",
                      "#cc79a7"});
  }
  const bool withTime = run.withReport && !allZero(run, kSeconds);
  const std::string largest =
      run.passes.size() == static_cast<size_t>(sweep::kPasses)
          ? "N = 2^{20}"
          : "N = " + std::to_string(run.passes.back().N);
  const std::string title =
      "sortbench: growth with N (log-log)" + (note.empty() ? "" : "\\n" + note);

  std::ostringstream script;
  script << tools::chartPreamble(kChartWidth, kChartHeight)
         << "set logscale x 2\n"
         << "set logscale y 10\n"
         << "set xrange [1.6:" << number(1.25 * value(run.passes.back(), kN))
         << "]\n"
         << "set xtics 2, 2, " << run.passes.back().N << "\n"
         << "set format x \"2^{%L}\"\n"
         << "set format y \"10^{%L}\"\n"
         << "set grid\n"
         << "set key top left box opaque\n"
         << "set xlabel \"N (array size)\"\n";
  if (withTime) {
    script << "set multiplot layout 2,1 title \"" << title << "\"\n";
  }

  // Counts panel. The references meet the largest count at the largest N;
  // with no count at all they are drawn relative to 1 there.
  const auto [low, high] = positiveRange(run, counts);
  double countScale = 1;
  for (const Series& s : counts) {
    countScale = std::max(countScale, value(run.passes.back(), s.column));
  }
  const std::pair<double, double> countRange =
      high > 0 ? std::pair{low / 10, high * 10}
               : std::pair{countScale * 1e-7, countScale * 10};
  script << "set title \"" << (withTime ? "" : title + "\\n")
         << (counts.empty() ? "no counted operations: references only, "
                              "relative to 1 at " +
                                  largest
                            : "counted operations per pass; dashed: "
                              "references scaled to meet the largest count "
                              "at " +
                                  largest)
         << "\"\n"
         << "set ylabel \"" << (counts.empty() ? "relative growth" : "count")
         << "\"\n";
  appendPlot(script, counts, run, countScale, countRange);

  if (withTime) {
    const std::vector<Series> time{{kSeconds, "mySort time", "#000000"}};
    const auto [tLow, tHigh] = positiveRange(run, time);
    const double lastTime = value(run.passes.back(), kSeconds);
    script << "set title \"measured time of mySort; dashed: references "
              "scaled to meet it at "
           << largest << "\"\n"
           << "set ylabel \"seconds\"\n";
    appendPlot(script, time, run, lastTime > 0 ? lastTime : tHigh,
               {tLow / 10, tHigh * 10});
    script << "unset multiplot\n";
  }
  return script.str();
}

}  // namespace growth
