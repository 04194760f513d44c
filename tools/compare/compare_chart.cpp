#include "compare_chart.h"

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>

#include "analysis.h"
#include "gnuplot.h"

namespace compare {

namespace {

// The chart is this wide, with panels this high; a grid of inputs has two
// panels in a row, each row this high.
constexpr int kChartWidth = 1200;
constexpr int kPanelHeight = 500;
constexpr int kGridPanelHeight = 400;

// Values gnuplot leaves out: NaN, and on the log axes whatever is not
// positive.
std::string positive(double v) { return v > 0 ? tools::exactNumber(v) : "NaN"; }

// The data columns, from 1.
enum Column {
  kN = 1,
  kCompares,
  kTime,
  kTimeLow,
  kTimeHigh,
  kRatio,
  kRatioLow,
  kRatioHigh,
  kInstructions
};

// The colour and point shape of the program at index p: colours that
// people with any kind of colour blindness can tell apart (Okabe and Ito,
// without the yellow, which white washes out), each with a shape of its
// own, so that eight programs stay distinct also in grey.
std::string lineStyle(size_t p) {
  static constexpr std::array<const char*, 8> kColours{
      "#000000", "#E69F00", "#56B4E9", "#009E73",
      "#0072B2", "#D55E00", "#CC79A7", "#999999"};
  static constexpr std::array<int, 8> kPoints{7, 5, 9, 13, 11, 3, 1, 2};
  return std::string("lc rgb \"") + kColours[p % kColours.size()] +
         "\" lw 2 pt " + std::to_string(kPoints[p % kPoints.size()]) +
         " ps 0.8";
}

std::vector<int64_t> sizesOf(const std::vector<ProgramResult>& results) {
  std::vector<int64_t> sizes;
  for (const SizeResult& size : results[0].sizes) sizes.push_back(size.N);
  return sizes;
}

bool anyInstructions(const std::vector<ProgramResult>& results) {
  return std::any_of(results.begin(), results.end(), [](const auto& r) {
    return std::any_of(r.sizes.begin(), r.sizes.end(), [](const auto& s) {
      return s.instructions.has_value();
    });
  });
}

// The data of one input: a block per program.
std::string inputData(const std::vector<ProgramResult>& results) {
  const std::vector<ProgramAnalysis> analysis = analyse(results);
  std::ostringstream data;
  for (size_t p = 0; p < results.size(); ++p) {
    data << "# " << p
         << ": N compares time low high ratio low high instructions\n";
    for (size_t k = 0; k < results[p].sizes.size(); ++k) {
      const SizeResult& size = results[p].sizes[k];
      const std::optional<TimeSummary>& time = analysis[p][k].time;
      const std::optional<RatioSummary>& ratio = analysis[p][k].ratio;
      data << size.N << ' '
           << positive(size.counts ? static_cast<double>(size.counts->compares)
                                   : 0);
      if (time) {
        data << ' ' << positive(time->median) << ' ' << positive(time->low)
             << ' ' << positive(time->high);
      } else {
        data << " NaN NaN NaN";
      }
      if (ratio) {
        data << ' ' << positive(ratio->ratio) << ' ' << positive(ratio->low)
             << ' ' << positive(ratio->high);
      } else {
        data << " NaN NaN NaN";
      }
      data << ' ' << positive(size.instructions.value_or(0)) << '\n';
    }
    data << "\n\n";  // the next program is the next index
  }
  return data.str();
}

// The chart of one input: its compares, times, ratios and, when counted,
// instructions.
// The x axis of the sizes: the sweep's powers of two as 2^k, other sizes
// on a logarithmic axis of their own (N = 0 and 1 stay off it).
std::string xAxis(const std::vector<ProgramResult>& results, int step) {
  int64_t least = 0;
  int64_t most = 0;
  for (const SizeResult& size : results[0].sizes) {
    if (size.N < 2) continue;
    if (least == 0) least = size.N;
    most = size.N;
  }
  if (sweepData(sizesOf(results)) && least == 2 && most == 1048576) {
    return "set logscale x 2\nset xrange [1.6:1300000]\nset xtics 2, " +
           std::to_string(step) + ", 1048576\nset format x \"2^{%L}\"\n";
  }
  const double low = static_cast<double>(std::max<int64_t>(least, 2)) / 1.25;
  const double high = static_cast<double>(std::max<int64_t>(most, 2)) * 1.25;
  return "set logscale x 10\nset xrange [" + tools::exactNumber(low) + ":" +
         tools::exactNumber(high) + "]\nset xtics auto\nset format x \"%g\"\n";
}

std::string inputScript(const std::vector<ProgramResult>& results) {
  const bool instructions = anyInstructions(results);
  const int panels = instructions ? 4 : 3;
  const std::vector<ProgramAnalysis> analysis = analyse(results);
  using Has = std::function<bool(size_t p, size_t k)>;
  const auto hasData = [&](size_t p, const Has& has) {
    for (size_t k = 0; k < results[p].sizes.size(); ++k) {
      if (has(p, k)) return true;
    }
    return false;
  };
  // A panel plots one column for each program that has data in it.
  const auto panel = [&](const std::string& title, const std::string& using_,
                         const std::string& style, const Has& has) {
    std::string plot;
    for (size_t p = 0; p < results.size(); ++p) {
      if (!hasData(p, has)) continue;
      plot += (plot.empty() ? "plot " : ", \\\n     ") +
              std::string("ARG2 index ") + std::to_string(p) + " using " +
              using_ + " with " + style + " " + lineStyle(p) + " title " +
              tools::chartLabel(results[p].program.label) + " noenhanced";
    }
    return "set title \"" + title + "\"\n" +
           (plot.empty() ? std::string("set multiplot next\n") : plot + "\n");
  };
  const auto timed = [&](size_t p, size_t k) {
    return analysis[p][k].time.has_value();
  };
  const auto rated = [&](size_t p, size_t k) {
    return analysis[p][k].ratio.has_value();
  };
  const auto column = [](int c) { return std::to_string(c); };
  std::ostringstream script;
  script << tools::chartPreamble(kChartWidth, kPanelHeight * panels)
         << "set multiplot layout " << panels
         << ",1 title \"sortbench-compare\"\n"
         << xAxis(results, 4) << "set grid\n"
         << "set key outside right top box\n"
         << "set rmargin 34\n"
         << "set xlabel \"N (array size)\"\n"
         << "set logscale y 10\n"
         << "set format y \"10^{%L}\"\n"
         << "set ylabel \"comparisons\"\n"
         << panel("counted comparisons per pass (log-log)",
                  "1:" + column(kCompares), "linespoints",
                  [&](size_t p, size_t k) {
                    const auto& counts = results[p].sizes[k].counts;
                    return counts && counts->compares > 0;
                  })
         << "set ylabel \"seconds per sort\"\n"
         << panel(
                "time per sort of the timing twin: median, bars the 95% "
                "interval (log-log)",
                "1:" + column(kTime) + ":" + column(kTimeLow) + ":" +
                    column(kTimeHigh),
                "yerrorlines", timed)
         << "set format y \"%g\"\n"
         << "set ylabel \"ratio\"\n"
         << panel(
                "time ratio to the first program from the paired rounds, "
                "bars the 95% interval (log scale)",
                "1:" + column(kRatio) + ":" + column(kRatioLow) + ":" +
                    column(kRatioHigh),
                "yerrorlines", rated);
  if (instructions) {
    script << "set format y \"10^{%L}\"\n"
           << "set ylabel \"instructions per sort\"\n"
           << panel(
                  "instructions per sort of the timing twin, counted by "
                  "callgrind (log-log)",
                  "1:" + column(kInstructions), "linespoints",
                  [&](size_t p, size_t k) {
                    return results[p].sizes[k].instructions.value_or(0) > 0;
                  });
  }
  script << "unset multiplot\n";
  return script.str();
}

// The grid of several inputs: the block of program p on input i is
// index i * programs + p, as gridData() writes it.
std::string gridScript(const std::vector<InputResults>& inputs) {
  const size_t programs = inputs[0].results.size();
  const size_t columns = 2;
  const size_t rows = (inputs.size() + columns - 1) / columns;
  std::ostringstream script;
  script << tools::chartPreamble(kChartWidth,
                                 static_cast<int>(rows) * kGridPanelHeight)
         << "set multiplot layout " << rows << "," << columns
         << " title \"sortbench-compare: counted comparisons on each input "
            "(log-log)\"\n"
         << xAxis(inputs[0].results, 16) << "set logscale y 10\n"
         << "set format y \"10^{%L}\"\n"
         << "set grid\n"
         << "set xlabel \"N\"\n"
         // Growth climbs from the lower left to the upper right: the upper
         // left corner of a panel is where the key hides the least.
         << "set key inside left top Left reverse opaque box font \",9\"\n";
  for (size_t i = 0; i < inputs.size(); ++i) {
    script << "set title " << tools::chartLabel(inputs[i].input)
           << " noenhanced\n";
    std::string plot;
    for (size_t p = 0; p < programs; ++p) {
      const bool counted = std::any_of(
          inputs[i].results[p].sizes.begin(), inputs[i].results[p].sizes.end(),
          [](const SizeResult& s) {
            return s.counts && s.counts->compares > 0;
          });
      if (!counted) continue;
      plot += (plot.empty() ? "plot " : ", \\\n     ") +
              std::string("ARG2 index ") + std::to_string(i * programs + p) +
              " using 1:2 with linespoints " + lineStyle(p) + " title " +
              tools::chartLabel(inputs[i].results[p].program.label) +
              " noenhanced";
    }
    script << (plot.empty() ? std::string("set multiplot next\n")
                            : plot + "\n");
  }
  script << "unset multiplot\n";
  return script.str();
}

std::string gridData(const std::vector<InputResults>& inputs) {
  std::ostringstream data;
  for (const InputResults& input : inputs) {
    for (const ProgramResult& result : input.results) {
      data << "# " << input.input << ", " << result.program.label
           << ": N compares\n";
      for (const SizeResult& size : result.sizes) {
        const auto& counts = size.counts;
        data << size.N << ' '
             << positive(counts ? static_cast<double>(counts->compares) : 0)
             << '\n';
      }
      data << "\n\n";
    }
  }
  return data.str();
}

}  // namespace

std::string chartScript(const std::vector<InputResults>& inputs) {
  return inputs.size() == 1 ? inputScript(inputs[0].results)
                            : gridScript(inputs);
}

std::string chartData(const std::vector<InputResults>& inputs) {
  return inputs.size() == 1 ? inputData(inputs[0].results) : gridData(inputs);
}

}  // namespace compare
