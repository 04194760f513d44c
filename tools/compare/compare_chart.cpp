#include "compare_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "analysis.h"
#include "gnuplot.h"

namespace compare {

namespace {

// The chart is this wide, with panels this high, one above the other; a
// grid of inputs has a row of panels per input, each row this high.
constexpr int kChartWidth = 1200;
constexpr int kPanelHeight = 420;
constexpr int kGridWidth = 1500;
constexpr int kGridPanelHeight = 360;

// On a page, panels are this high; on a phone, each with its key below.
constexpr int kPagePanelHeight = 400;
constexpr int kPageGridPanelHeight = 340;
constexpr int kPhonePanelHeight = 400;

// The ratio axis reaches this factor beyond the ratios and their bars.
constexpr double kRatioMargin = 1.15;

// Ratios that spread over more than this factor are drawn on a
// logarithmic axis, closer ones on a linear axis.
constexpr double kLogRatioSpread = 4;

// Compares per N log2 N that spread over more than this factor are drawn
// on a logarithmic axis, closer ones on a linear axis.
constexpr double kLinearSpread = 30;

// Values gnuplot leaves out: NaN, and on the log axes whatever is not
// positive.
std::string positive(double v) { return v > 0 ? tools::exactNumber(v) : "NaN"; }

// The data columns, from 1.
enum Column {
  kN = 1,
  kCompares,
  kComparesPerNLogN,
  kTime,
  kTimeLow,
  kTimeHigh,
  kRatio,
  kRatioLow,
  kRatioHigh,
  kRatioSignificant,
  kRatioNotSignificant,
  kInstructions
};

// The colour of the program at index p: the palette of Okabe and Ito,
// which people with any kind of colour blindness can tell apart, without
// the yellow, which white washes out; ordered so that the blue and the sky
// blue are four programs apart and no two blues are neighbours.
constexpr std::array<const char*, 8> kColours{"#000000", "#0072B2", "#E69F00",
                                              "#009E73", "#D55E00", "#56B4E9",
                                              "#CC79A7", "#999999"};

// The point shapes of the program at index p, filled and hollow (circle,
// square, triangle up, triangle down, diamond, pentagon), so that
// programs stay distinct also in grey; a ratio whose test is significant
// is drawn filled, any other hollow.
constexpr std::array<int, 6> kFilled{7, 5, 9, 11, 13, 15};
constexpr std::array<int, 6> kHollow{6, 4, 8, 10, 12, 14};

std::string colourOf(size_t p) {
  return std::string("lc rgb \"") + kColours[p % kColours.size()] + "\"";
}

std::string lineStyle(size_t p) {
  return colourOf(p) + " lw 2 pt " +
         std::to_string(kFilled[p % kFilled.size()]) + " ps 0.8";
}

std::string label(const ProgramResult& result) {
  return tools::chartLabel(result.program.label) + " noenhanced";
}

// Compares per N log2 N, for N >= 2 with compares counted; else 0.
double perNLogN(const SizeResult& size) {
  if (size.N < 2 || !size.counts) return 0;
  const double n = static_cast<double>(size.N);
  return static_cast<double>(size.counts->compares) / (n * std::log2(n));
}

// The data of every input: a block per program and input, the block of
// program p on input i at index i * programs + p.
std::string allData(const std::vector<AnalysedInput>& inputs) {
  std::ostringstream data;
  for (const AnalysedInput& in : inputs) {
    const std::vector<ProgramResult>& results = in.input->results;
    for (size_t p = 0; p < results.size(); ++p) {
      data << "# " << in.input->input << ", " << results[p].program.label
           << ": N compares compares/(N log2 N) time low high ratio low high "
              "ratio_significant ratio_not_significant instructions\n";
      for (size_t k = 0; k < results[p].sizes.size(); ++k) {
        const SizeResult& size = results[p].sizes[k];
        const std::optional<TimeSummary>& time = in.analysis[p][k].time;
        const std::optional<RatioSummary>& ratio = in.analysis[p][k].ratio;
        data << size.N << ' '
             << positive(size.counts
                             ? static_cast<double>(size.counts->compares)
                             : 0)
             << ' ' << positive(perNLogN(size));
        if (time) {
          data << ' ' << positive(time->median) << ' ' << positive(time->low)
               << ' ' << positive(time->high);
        } else {
          data << " NaN NaN NaN";
        }
        if (ratio) {
          const std::string value = positive(ratio->ratio);
          data << ' ' << value << ' ' << positive(ratio->low) << ' '
               << positive(ratio->high) << ' '
               << (ratio->significant() ? value : "NaN") << ' '
               << (ratio->significant() ? "NaN" : value);
        } else {
          data << " NaN NaN NaN NaN NaN";
        }
        data << ' ' << positive(size.instructions.value_or(0)) << '\n';
      }
      data << "\n\n";  // the next program is the next index
    }
  }
  return data.str();
}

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
  std::vector<int64_t> sizes;
  for (const SizeResult& size : results[0].sizes) sizes.push_back(size.N);
  if (sweepData(sizes) && least == 2 && most == 1048576) {
    return "set logscale x 2\nset xrange [1.6:1300000]\nset xtics 2, " +
           std::to_string(step) + ", 1048576\nset format x \"2^{%L}\"\n";
  }
  const double low = static_cast<double>(std::max<int64_t>(least, 2)) / 1.25;
  const double high = static_cast<double>(std::max<int64_t>(most, 2)) * 1.25;
  return "set logscale x 10\nset xrange [" + tools::exactNumber(low) + ":" +
         tools::exactNumber(high) + "]\nset xtics auto\nset format x \"%g\"\n";
}

// The smallest and largest positive value of the columns over every
// program and size of an input; {0, 0} when none is positive.
std::pair<double, double> rangeOf(
    const AnalysedInput& in,
    const std::function<std::vector<double>(size_t p, size_t k)>& values) {
  double low = 0;
  double high = 0;
  const std::vector<ProgramResult>& results = in.input->results;
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < results[p].sizes.size(); ++k) {
      for (const double v : values(p, k)) {
        if (!(v > 0) || !std::isfinite(v)) continue;
        low = low == 0 ? v : std::min(low, v);
        high = std::max(high, v);
      }
    }
  }
  return {low, high};
}

// The tics of a logarithmic ratio axis from low to high: 1, 2 and 5 in
// each decade, and more steps where that gives fewer than four.
std::string ratioTics(double low, double high) {
  std::string tics;
  for (const std::vector<double>& steps :
       {std::vector<double>{1, 2, 5}, {1, 1.5, 2, 3, 5, 7}}) {
    std::vector<double> inRange;
    for (int decade = -6; decade <= 6; ++decade) {
      for (const double step : steps) {
        const double v = step * std::pow(10.0, decade);
        if (v >= low && v <= high) inRange.push_back(v);
      }
    }
    tics.clear();
    for (const double v : inRange) {
      char text[16];
      std::snprintf(text, sizeof text, "%.3g", v);
      tics += (tics.empty() ? "" : ", ") + std::string(text);
    }
    if (inRange.size() >= 4) break;
  }
  return "set ytics (" + tics + ")\n";
}

// A kind of panel: what it shows of each input.
struct Kind {
  std::string title;
  std::string name;  // in the title of a panel of the grid
  std::string ylabel;
  // Whether program p has a value to draw at size k.
  std::function<bool(const AnalysedInput&, size_t p, size_t k)> has;
  // The y axis of the panel of an input.
  std::function<std::string(const AnalysedInput&)> axis;
  // The plot of program p of an input whose data is at index block.
  std::function<std::string(const AnalysedInput&, size_t p, size_t block)>
      series;
  // What the panel draws beside the programs ("" for nothing).
  std::string extra;
};

bool hasAny(const Kind& kind, const AnalysedInput& in, size_t p) {
  for (size_t k = 0; k < in.input->results[p].sizes.size(); ++k) {
    if (kind.has(in, p, k)) return true;
  }
  return false;
}

bool hasAny(const Kind& kind, const AnalysedInput& in) {
  for (size_t p = 0; p < in.input->results.size(); ++p) {
    if (hasAny(kind, in, p)) return true;
  }
  return false;
}

std::string logAxis(const std::string& format) {
  return "set logscale y 10\nset yrange [*:*]\nset ytics auto\nset format y "
         "\"" +
         format + "\"\n";
}

std::string index(size_t block) {
  return "ARG2 index " + std::to_string(block) + " using 1:";
}

std::string column(int c) { return std::to_string(c); }

// The kinds of panel a chart can hold, in order.
std::vector<Kind> kinds(bool grid) {
  std::vector<Kind> all;
  const auto counted = [](const AnalysedInput& in, size_t p, size_t k) {
    const auto& counts = in.input->results[p].sizes[k].counts;
    return counts && counts->compares > 0;
  };
  const auto line = [](int c) {
    return [c](const AnalysedInput& in, size_t p, size_t block) {
      return index(block) + column(c) + " with linespoints " + lineStyle(p) +
             " title " + label(in.input->results[p]);
    };
  };
  if (!grid) {
    all.push_back({"counted comparisons per pass (log-log)", "comparisons",
                   "comparisons", counted,
                   [](const AnalysedInput&) { return logAxis("10^{%L}"); },
                   line(kCompares), ""});
  }
  all.push_back(
      {"comparisons per N log_2 N: the constant of N log N sorts, rising for "
       "worse",
       "compares per N log2 N", "compares / (N log_2 N)",
       [](const AnalysedInput& in, size_t p, size_t k) {
         return perNLogN(in.input->results[p].sizes[k]) > 0;
       },
       [](const AnalysedInput& in) {
         const auto [low, high] = rangeOf(in, [&](size_t p, size_t k) {
           return std::vector<double>{perNLogN(in.input->results[p].sizes[k])};
         });
         if (high > kLinearSpread * low) return logAxis("%g");
         return std::string(
             "unset logscale y\nset yrange [*:*]\nset ytics auto\n"
             "set format y \"%g\"\n");
       },
       line(kComparesPerNLogN), ""});
  all.push_back(
      {"time per sort of the timing twin: median, bars the 95% interval "
       "(log-log)",
       "time (log-log)", "seconds per sort",
       [](const AnalysedInput& in, size_t p, size_t k) {
         return in.analysis[p][k].time.has_value();
       },
       [](const AnalysedInput&) { return logAxis("10^{%L}"); },
       [](const AnalysedInput& in, size_t p, size_t block) {
         return index(block) + column(kTime) + ":" + column(kTimeLow) + ":" +
                column(kTimeHigh) + " with yerrorlines " + lineStyle(p) +
                " title " + label(in.input->results[p]);
       },
       ""});
  all.push_back(
      {"time ratio to the first program from the paired rounds, bars the 95% "
       "interval; filled: significant",
       "time ratio to the first", "ratio",
       [](const AnalysedInput& in, size_t p, size_t k) {
         return in.analysis[p][k].ratio.has_value();
       },
       [](const AnalysedInput& in) {
         auto [low, high] = rangeOf(in, [&](size_t p, size_t k) {
           const std::optional<RatioSummary>& r = in.analysis[p][k].ratio;
           return r ? std::vector<double>{r->ratio, r->low, r->high}
                    : std::vector<double>{};
         });
         low = (low > 0 ? std::min(low, 1.0) : 1) / kRatioMargin;
         high = std::max(high, 1.0) * kRatioMargin;
         // A narrow range reads best on a linear axis, with its tics.
         const std::string scale =
             high > kLogRatioSpread * low
                 ? "set logscale y 10\n" + ratioTics(low, high)
                 : std::string("unset logscale y\nset ytics auto\n");
         return scale + "set yrange [" + tools::exactNumber(low) + ":" +
                tools::exactNumber(high) + "]\nset format y \"%g\"\n";
       },
       [](const AnalysedInput& in, size_t p, size_t block) {
         const std::string shape = std::to_string(kFilled[p % kFilled.size()]);
         return index(block) + column(kRatio) + ":" + column(kRatioLow) + ":" +
                column(kRatioHigh) + " with yerrorlines " + colourOf(p) +
                " lw 2 pt " + shape + " ps 0 title " +
                label(in.input->results[p]) + ", \\\n     " + index(block) +
                column(kRatioSignificant) + " with points " + colourOf(p) +
                " pt " + shape + " ps 1.1 notitle, \\\n     " + index(block) +
                column(kRatioNotSignificant) + " with points " + colourOf(p) +
                " lw 1.5 pt " + std::to_string(kHollow[p % kHollow.size()]) +
                " ps 1.1 notitle";
       },
       "1 with lines lc rgb \"#444444\" lw 1.5 dt 2 notitle"});
  if (!grid) {
    all.push_back(
        {"instructions per sort of the timing twin, counted by cachegrind "
         "(log-log)",
         "instructions", "instructions per sort",
         [](const AnalysedInput& in, size_t p, size_t k) {
           return in.input->results[p].sizes[k].instructions.value_or(0) > 0;
         },
         [](const AnalysedInput&) { return logAxis("10^{%L}"); },
         line(kInstructions), ""});
  }
  return all;
}

// The panel of kind on an input whose first block is first.
std::string panel(const Kind& kind, const AnalysedInput& in, size_t first,
                  const std::string& title) {
  std::string plot;
  for (size_t p = 0; p < in.input->results.size(); ++p) {
    if (!hasAny(kind, in, p)) continue;
    plot += (plot.empty() ? "plot " : ", \\\n     ") +
            kind.series(in, p, first + p);
  }
  std::string script = "set title " + title + "\nset ylabel \"" + kind.ylabel +
                       "\"\n" + kind.axis(in);
  if (plot.empty()) {
    // A panel of the grid whose input has nothing of this kind says so.
    return script +
           "set yrange [1:10]\n"
           "set label 1 \"no data\" at graph 0.5, graph 0.5 center\n"
           "plot NaN notitle\nunset label 1\n";
  }
  if (!kind.extra.empty()) plot += ", \\\n     " + kind.extra;
  return script + plot + "\n";
}

std::string quotedTitle(const std::string& text) { return "\"" + text + "\""; }

std::string chartOf(const std::vector<AnalysedInput>& inputs,
                    tools::ChartShape shape) {
  const bool grid = inputs.size() > 1;
  const bool phone = shape == tools::ChartShape::kPhone;
  const bool file = shape == tools::ChartShape::kFile;
  const int width = file    ? (grid ? kGridWidth : kChartWidth)
                    : phone ? tools::kPhoneChartWidth
                            : tools::kPageChartWidth;
  const int panelHeight = file    ? (grid ? kGridPanelHeight : kPanelHeight)
                          : phone ? kPhonePanelHeight
                          : grid  ? kPageGridPanelHeight
                                  : kPagePanelHeight;
  std::vector<Kind> shown;
  for (Kind& kind : kinds(grid)) {
    if (std::any_of(inputs.begin(), inputs.end(), [&](const AnalysedInput& in) {
          return hasAny(kind, in);
        })) {
      shown.push_back(std::move(kind));
    }
  }
  const std::vector<ProgramResult>& first = inputs[0].input->results;
  std::ostringstream script;
  if (shown.empty()) {
    // Nothing measured: one panel that says so.
    script << tools::chartPreamble(width, panelHeight, shape)
           << "set title \"sortbench-compare: nothing was measured\"\n"
           << xAxis(first, phone ? 16 : 4) << "set yrange [0:1]\nunset key\n"
           << "plot NaN notitle\n";
    return script.str();
  }
  // On a phone every panel is a row of its own, each input's after the
  // other's.
  const size_t rows = phone  ? inputs.size() * shown.size()
                      : grid ? inputs.size()
                             : shown.size();
  const size_t columns = grid && !phone ? shown.size() : 1;
  script << tools::chartPreamble(width, static_cast<int>(rows) * panelHeight,
                                 shape)
         << "set multiplot layout " << rows << "," << columns
         << (grid && !phone
                 ? " title \"sortbench-compare: each input in a row\"\n"
                 : " title \"sortbench-compare\"\n")
         << xAxis(first, phone  ? 16
                         : grid ? 8
                                : 4)
         << "set grid\n"
         << (grid ? "set xlabel \"N\"\n" : "set xlabel \"N (array size)\"\n");
  if (phone) {
    // One key above the first panel, as wide as the panels: no room
    // beside them; every panel draws the programs alike.
    script << "set key outside top center horizontal box\n";
  } else if (grid) {
    // One key, in the first panel, holds every program; growth climbs from
    // the lower left, so its upper left corner hides the least.
    script << "set key inside left top Left reverse opaque box font \","
           << (file ? 8 : 10) << "\"\n";
  } else {
    script << "set key outside right top box\nset rmargin 34\n";
  }
  const size_t programs = first.size();
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (const Kind& kind : shown) {
      // A phone's panel has room for the short name of its kind only.
      const std::string title =
          grid ? tools::chartLabel(inputs[i].input->input + ": " + kind.name) +
                     " noenhanced"
          : phone ? quotedTitle(kind.name)
                  : quotedTitle(kind.title);
      script << panel(kind, inputs[i], i * programs, title);
      if ((grid || phone) && i == 0 && &kind == &shown.front()) {
        script << "unset key\n";
      }
    }
  }
  script << "unset multiplot\n";
  return script.str();
}

}  // namespace

std::string chartScript(const std::vector<AnalysedInput>& inputs,
                        tools::ChartShape shape) {
  return chartOf(inputs, shape);
}

std::string chartData(const std::vector<AnalysedInput>& inputs) {
  return allData(inputs);
}

}  // namespace compare
