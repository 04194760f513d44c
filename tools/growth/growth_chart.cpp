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

// A column of the chart's data and how it is drawn: its colour (of the
// Okabe-Ito palette, told apart with colour blindness) and, for a measured
// series, its point shape.
struct Series {
  int column;
  const char* title;
  const char* colour;
  int pointType = 0;
};

// Titles are broken into lines of at most this many characters, about
// what fits across the chart in its font.
constexpr size_t kTitleLineLength = 90;
constexpr size_t kPhoneTitleLineLength = 50;

// On a phone each panel is this high, its key below it.
constexpr int kPhonePanelHeight = 600;

// The chart's plots end this far across it (as a fraction of its width),
// leaving the legend room on their right; both panels share it so that
// their N axes line up.
constexpr double kPlotRight = 0.68;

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

// N as a chart's text writes it: "2^{11}" for a power of two.
std::string sizeText(double n) {
  int exponent = 0;
  if (std::frexp(n, &exponent) == 0.5) {
    return "2^{" + std::to_string(exponent - 1) + "}";
  }
  return number(n);
}

// text broken into lines of at most length characters, at a space (which
// is dropped) or after a comma; a longer word is cut.
std::vector<std::string> wrap(std::string_view text, size_t length) {
  std::vector<std::string> lines;
  while (text.size() > length) {
    size_t cut = length;
    for (size_t i = length; i > 0; --i) {
      if (text[i] == ' ' || text[i - 1] == ',') {
        cut = i;
        break;
      }
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (text.starts_with(' ')) text.remove_prefix(1);
  }
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

// line as a gnuplot single-quoted string, in which nothing is read as code:
// a quote is doubled and anything but printable ASCII becomes '?'. Unless
// markup, the characters of enhanced-text markup are escaped, to show as
// they are.
std::string quoted(std::string_view line, bool markup) {
  std::string text = "'";
  for (const char c : line) {
    if (c < ' ' || c > '~') {
      text += '?';
    } else if (c == '\'') {
      text += "''";
    } else {
      if (!markup &&
          std::string_view("\\^_@&~{}").find(c) != std::string_view::npos) {
        text += '\\';
      }
      text += c;
    }
  }
  return text + "'";
}

// The lines of a chart's title, each quoted().
class Title {
 public:
  explicit Title(size_t lineLength = kTitleLineLength)
      : lineLength_(lineLength) {}

  // Adds text, wrapped; with markup it may hold enhanced-text markup.
  Title& add(std::string_view text, bool markup) {
    for (const std::string& line : wrap(text, lineLength_)) {
      lines_.push_back(quoted(line, markup));
    }
    return *this;
  }

  // The gnuplot string expression of the title: one line of the script per
  // line of the title, joined by line feeds.
  std::string expression() const {
    std::string text;
    for (const std::string& line : lines_) {
      text += (text.empty() ? "" : ".\"\\n\". \\\n    ") + line;
    }
    return text.empty() ? "''" : text;
  }

 private:
  size_t lineLength_;
  std::vector<std::string> lines_;
};

// The N axis: the powers of two of the sweep (or of its first sizes) as
// 2^k, any other sizes on a decimal log scale from just below the first to
// just above the last, so that the data fill the panel; the powers of two
// a factor step apart.
std::string xAxis(const Run& run, int step) {
  bool sweep = true;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    sweep = sweep && run.passes[k].N == int64_t{2} << k;
  }
  const double last = static_cast<double>(run.passes.back().N);
  if (sweep) {
    return "set logscale x 2\nset xrange [1.6:" + number(1.25 * last) +
           "]\nset xtics 2, " + std::to_string(step) + ", " +
           std::to_string(run.passes.back().N) + "\nset format x \"2^{%L}\"\n";
  }
  const double first = std::max(1.0, static_cast<double>(run.passes.front().N));
  return "set logscale x 10\nset xrange [" + number(first / 1.25) + ":" +
         number(std::max(first, last) * 1.25) +
         "]\nset xtics auto\nset format x \"%g\"\n";
}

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

// Appends to script a plot of the series with the five references, each
// multiplied by scale / (its value at the largest N), inside yrange.
void appendPlot(std::ostringstream& script, const std::vector<Series>& data,
                const Run& run, double scale,
                std::pair<double, double> yrange) {
  const auto fitted = fits(run);
  constexpr std::array<Series, 5> kReferences{{{kLogN, "log N", "#56B4E9"},
                                               {kN, "N", "#999999"},
                                               {kNLogN, "N log N", "#E69F00"},
                                               {kNSquared, "N^2", "#CC79A7"},
                                               {kNCubed, "N^3", "#000000"}}};
  script << "set yrange [" << number(yrange.first) << ":"
         << number(yrange.second) << "]\n";
  script << "plot";
  const char* separator = " ";
  for (const Series& s : data) {
    script << separator << "ARG2 using 1:" << s.column
           << " with linespoints lw 2 pt " << s.pointType << " ps 1 lc rgb \""
           << s.colour << "\" title \"" << s.title << "\"";
    separator = ", \\\n     ";
    const std::optional<GrowthFit>& fit =
        fitted[static_cast<size_t>(s.column - kCompares)];
    if (fit) {
      script << separator
             << "ARG2 using 1:" << kFirstFit + (s.column - kCompares)
             << " with lines lw 1.5 dt 3 lc rgb \"" << s.colour
             << "\" title \"fit: " << tools::fitText(*fit)
             << " (N >= " << sizeText(fit->fittedFrom) << ")\"";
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

std::string chartScript(const Run& run, const std::string& note,
                        std::string_view sort, tools::ChartShape shape) {
  const bool phone = shape == tools::ChartShape::kPhone;
  const size_t lineLength = phone ? kPhoneTitleLineLength : kTitleLineLength;
  std::vector<Series> counts;
  if (!allZero(run, kCompares)) {
    counts.push_back({kCompares, "compares", "#0072B2", 7});
  }
  if (!allZero(run, kSwaps)) {
    counts.push_back({kSwaps, "swaps", "#D55E00", 5});
  }
  if (!allZero(run, kCopies)) {
    counts.push_back({kCopies, "copies (per pass)", "#009E73", 9});
  }
  const bool withTime = run.withReport && !allZero(run, kSeconds);
  const int panels = 1 + (counts.empty() ? 0 : 1) + (withTime ? 1 : 0);
  const std::string largest =
      run.passes.size() == static_cast<size_t>(sweep::kPasses)
          ? "N = 2^{20}"
          : "N = " + std::to_string(run.passes.back().N);
  Title heading(lineLength);
  heading
      .add("sortbench: growth of " + std::string(sort) + " with N on the " +
               run.input + " input (log-log)",
           false)
      .add(note, false);

  std::ostringstream script;
  const int width = shape == tools::ChartShape::kFile ? kChartWidth
                    : phone                           ? tools::kPhoneChartWidth
                                                      : tools::kPageChartWidth;
  script << tools::chartPreamble(
                width, phone ? panels * kPhonePanelHeight : chartHeight(panels),
                shape)
         << xAxis(run, phone ? 8 : 2) << "set logscale y 10\n"
         << "set format y \"10^{%L}\"\n"
         << "set grid\n";
  if (phone) {
    // No room beside the plots: each key below its panel, where the N
    // axis's label would be (the title names N).
    script << "set key outside bottom center vertical Left reverse box\n"
           << "unset xlabel\n";
  } else {
    script << "set key outside right top vertical Left reverse box\n"
           << "set rmargin at screen " << number(kPlotRight) << "\n"
           << "set xlabel \"N (array size)\"\n";
  }
  if (panels > 1) {
    script << "set multiplot layout " << panels << ",1 title "
           << heading.expression() << "\n";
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
  // Alone, the counts panel carries the heading above its own title.
  Title title = panels > 1 ? Title(lineLength) : heading;
  title.add(counts.empty() ? "no counted operations: references only, "
                             "relative to 1 at " +
                                 largest
                           : "counts per pass; dashed: references scaled to "
                             "meet the largest count at " +
                                 largest,
            true);
  script << "set title " << title.expression() << "\n"
         << "set ylabel \"" << (counts.empty() ? "relative growth" : "count")
         << "\"\n";
  appendPlot(script, counts, run, countScale, countRange);

  if (!counts.empty()) {
    // The counts per N log2 N: flat for an N log N sort, so that its
    // constant and any drift from it show, rising for a worse one.
    script << "set title \"counts per N log_2 N: flat for an N log N sort\"\n"
           << "set ylabel \"count / (N log_2 N)\"\n"
           << "unset logscale y\nset yrange [*:*]\nset format y \"%g\"\n"
           << "plot";
    const char* separator = " ";
    for (const Series& s : counts) {
      script << separator << "ARG2 using 1:($" << s.column << "/$" << kNLogN
             << ") with linespoints lw 2 pt " << s.pointType
             << " ps 1 lc rgb \"" << s.colour << "\" title \"" << s.title
             << " / (N log_2 N)\"";
      separator = ", \\\n     ";
    }
    script << "\nset logscale y 10\nset format y \"10^{%L}\"\n";
  }

  if (withTime) {
    const std::vector<Series> time{{kSeconds, "mySort time", "#0072B2", 13}};
    const auto [tLow, tHigh] = positiveRange(run, time);
    const double lastTime = value(run.passes.back(), kSeconds);
    script << "set title "
           << Title(lineLength)
                  .add(
                      "measured time of mySort; dashed: "
                      "references scaled to meet it at " +
                          largest,
                      true)
                  .expression()
           << "\n"
           << "set ylabel \"seconds\"\n";
    appendPlot(script, time, run, lastTime > 0 ? lastTime : tHigh,
               {tLow / 10, tHigh * 10});
  }
  if (panels > 1) script << "unset multiplot\n";
  return script.str();
}

}  // namespace growth
