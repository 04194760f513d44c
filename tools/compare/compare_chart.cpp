#include "compare_chart.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include "gnuplot.h"
#include "statistics.h"

namespace compare {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;
using tools::median;
// Size of the chart in pixels: three panels.
constexpr int kChartWidth = 1200;
constexpr int kChartHeight = 1500;

// The ratio panel's height fits the sizes from this pass on: below, a
// program's first calls (its code and data still cold) can take many times
// the others' and would flatten the panel.
constexpr int kFirstFittedRatio = 5;

double ratioPanelTop(const std::vector<ProgramResult>& results) {
  double top = 1;
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = kFirstFittedRatio; k < static_cast<size_t>(kPasses); ++k) {
      if (const std::optional<Ratio> ratio = ratioToFirst(results, p, k)) {
        top = std::max(top, ratio->ratio);
      }
    }
  }
  return 1.15 * top;
}

}  // namespace

std::string chartData(const std::vector<ProgramResult>& results) {
  std::ostringstream data;
  // Values gnuplot leaves out: NaN, and on the log axes whatever is not
  // positive.
  const auto positive = [](double v) {
    return v > 0 ? tools::exactNumber(v) : "NaN";
  };
  for (size_t p = 0; p < results.size(); ++p) {
    data << "# " << p
         << ": N compares time_median time_min time_max ratio_to_first\n";
    for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
      const SizeResult& size = results[p].sizes[k];
      data << sizeOfPass(static_cast<int>(k)) << ' '
           << positive(size.counts ? static_cast<double>(size.counts->compares)
                                   : 0);
      if (size.times.empty()) {
        data << " NaN NaN NaN";
      } else {
        const auto [low, high] =
            std::minmax_element(size.times.begin(), size.times.end());
        data << ' ' << positive(median(size.times)) << ' ' << positive(*low)
             << ' ' << positive(*high);
      }
      const std::optional<Ratio> ratio = ratioToFirst(results, p, k);
      data << ' ' << (ratio ? tools::exactNumber(ratio->ratio) : "NaN") << '\n';
    }
    data << "\n\n";  // the next program is the next index
  }
  return data.str();
}

std::string chartScript(const std::vector<ProgramResult>& results) {
  const auto hasData = [&](size_t p,
                           const std::function<bool(const SizeResult&)>& has) {
    return std::any_of(results[p].sizes.begin(), results[p].sizes.end(), has);
  };
  // A panel plots one column for each program that has data in it.
  const auto panel = [&](const std::string& title, const std::string& using_,
                         const std::string& style,
                         const std::function<bool(const SizeResult&)>& has) {
    std::string plot;
    for (size_t p = 0; p < results.size(); ++p) {
      if (!hasData(p, has)) continue;
      plot += (plot.empty() ? "plot " : ", \\\n     ") +
              std::string("ARG2 index ") + std::to_string(p) + " using " +
              using_ + " with " + style + " lt " + std::to_string(p + 1) +
              " lw 2 pt 7 ps 0.7 title " +
              tools::chartLabel(results[p].program.label) + " noenhanced";
    }
    return "set title \"" + title + "\"\n" +
           (plot.empty() ? std::string("set multiplot next\n") : plot + "\n");
  };
  std::ostringstream script;
  script << tools::chartPreamble(kChartWidth, kChartHeight)
         << "set multiplot layout 3,1 title \"sortbench-compare\"\n"
         << "set logscale x 2\n"
         << "set xrange [1.6:1300000]\n"
         << "set xtics 2, 4, 1048576\n"
         << "set format x \"2^{%L}\"\n"
         << "set grid\n"
         << "set key top left box opaque\n"
         << "set xlabel \"N (array size)\"\n"
         << "set logscale y 10\n"
         << "set format y \"10^{%L}\"\n"
         << "set ylabel \"comparisons\"\n"
         << panel("counted comparisons per pass (log-log)", "1:2",
                  "linespoints",
                  [](const SizeResult& s) {
                    return s.counts && s.counts->compares > 0;
                  })
         << "set ylabel \"seconds\"\n"
         << panel(
                "time of the timing twin: median of its runs, bars from the "
                "fastest to the slowest (log-log)",
                "1:3:4:5", "yerrorlines",
                [](const SizeResult& s) { return !s.times.empty(); })
         << "unset logscale y\n"
         << "set format y \"%g\"\n"
         << "set ylabel \"ratio\"\n"
         << "set yrange [0:" << tools::exactNumber(ratioPanelTop(results))
         << "]\n"
         << "set key bottom left box opaque\n"
         << panel(
                "time ratio to the first program (ratio of the medians; "
                "the height fits the sizes from " +
                    std::to_string(sizeOfPass(kFirstFittedRatio)) +
                    " up, the first calls of a small size can lie above)",
                "1:6", "linespoints",
                [](const SizeResult& s) { return !s.times.empty(); })
         << "unset multiplot\n";
  return script.str();
}

}  // namespace compare
