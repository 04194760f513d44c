/*
 * Gathers the runs of several programs into one result per size and writes them as a markdown
 * report, a CSV table and a gnuplot chart. The add functions come first: each takes one run or one
 * verdict output and files it under the pass it belongs to, so that a run that stopped early
 * simply leaves the later sizes empty. The report functions then only read the results, and all of
 * them compare times through ratioToFirst(), which makes the program at index 0 the baseline.
 * Sizes are addressed by pass index throughout, with sizeOfPass() giving the N of an index.
 * chartData() and chartScript() must be given the same results in the same order, because the
 * script finds a program's data by its position.
 */
#include "comparison.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "growth_fit.h"
#include "mann_whitney.h"

namespace compare {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;

// The checks of a pass as the console report gave them.
std::string checksOf(const growth::Pass& pass) {
  // The combined text begins with "unsorted" and ends with "corrupted"; programSection() relies on
  // this to list such a size under both failures.
  if (pass.unsorted && pass.corrupted) return "unsorted+corrupted";
  if (pass.unsorted) return "unsorted";
  if (pass.corrupted) return "corrupted";
  return "ok";
}

// seconds in the unit that suits the largest of them, with three
// significant digits: "69.6 µs".
std::string duration(double seconds, double unitOf) {
  // unitOf picks the unit and seconds is only scaled by it, so a caller can print several times in
  // one unit by passing the same unitOf.
  struct Unit {
    double size;
    const char* name;
  };
  // Ordered from the largest down, as the loop takes the first unit that fits: 0.0000696 s is
  // below 1e-3 but not below 1e-6, so it is shown in µs. Anything smaller than a nanosecond, zero
  // included, stays with the last entry.
  static constexpr Unit kUnits[] = {
      {1, "s"}, {1e-3, "ms"}, {1e-6, "µs"}, {1e-9, "ns"}};
  Unit unit = kUnits[3];
  for (const Unit& u : kUnits) {
    if (unitOf >= u.size) {
      unit = u;
      break;
    }
  }
  // Three significant digits, never with an exponent: a slowest run can
  // take a thousand times the median's unit.
  const double value = seconds / unit.size;
  char text[32];
  std::snprintf(text, sizeof text, value >= 1000 ? "%.0f %s" : "%.3g %s", value,
                unit.name);
  return text;
}

// Cuts at the first space; text without one comes back whole.
std::string withoutUnit(const std::string& text) {
  return text.substr(0, text.find(' '));
}

// A number as CSV and the chart take it: enough digits to read back.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The cell of the checks column: the console report's checks, and the
// verdict's rules that failed at that size.
std::string checksCell(const SizeResult& size) {
  // An empty cell means that no counted run reached the size, and table() then prints the
  // program's notReached text. This holds even if a verdict exists for that size.
  if (size.checks.empty()) return "";
  // A verdict that is present but empty is a pass and adds nothing. A failed one gives, for
  // example, "ok verdict:order+writes".
  if (!size.verdict || size.verdict->empty()) return size.checks;
  return size.checks + " verdict:" + *size.verdict;
}

// A program's label as gnuplot code can hold it: inside single quotes,
// with nothing that could end them or be read as markup.
std::string gnuplotLabel(const std::string& label) {
  // Works byte by byte, so a character of several bytes in UTF-8 becomes as many question marks.
  std::string safe;
  for (const char c : label) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        (c >= '0' && c <= '9') ||
        std::string_view(" -_.+()/:=#%,@").find(c) != std::string_view::npos;
    safe += plain ? c : '?';
  }
  return "'" + safe + "'";
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled, as CSV readers expect: a"b becomes "a""b".
  for (const char c : text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The sizes for which keep() holds, as "16, 32, 64".
std::string sizesWhere(const ProgramResult& result,
                       const std::function<bool(const SizeResult&)>& keep) {
  // result.sizes must hold an entry for each of the kPasses passes, also for those no run reached.
  std::string sizes;
  for (int k = 0; k < kPasses; ++k) {
    if (keep(result.sizes[static_cast<size_t>(k)])) {
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(sizeOfPass(k));
    }
  }
  return sizes;
}

// One markdown table: a row per size, a column per program.
std::string table(
    const std::string& title, const std::vector<ProgramResult>& results,
    const std::function<std::string(size_t program, size_t size)>& cell) {
  std::string text = "### " + title + "\n\n| N |";
  for (const ProgramResult& r : results) text += " " + r.program.label + " |";
  text += "\n|---:|";
  for (size_t p = 0; p < results.size(); ++p) text += "---:|";
  text += "\n";
  for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
    text += "| " + std::to_string(sizeOfPass(static_cast<int>(k))) + " |";
    for (size_t p = 0; p < results.size(); ++p) {
      const std::string value = cell(p, k);
      // Cell functions return an empty string for a missing value, and the reason is filled in
      // here, so they need not know about notReached.
      text += " " + (value.empty() ? results[p].notReached : value) + " |";
    }
    text += "\n";
  }
  return text + "\n";
}

// The fit lines of a program: its counts, and the medians of its timing
// runs.
std::string fits(const ProgramResult& result) {
  growth::Run run;
  for (int k = 0; k < kPasses; ++k) {
    const SizeResult& size = result.sizes[static_cast<size_t>(k)];
    // Sizes without any data are left out instead of being passed on as zeros, which would pull
    // the fit down. Each pass carries its own N, so a gap does no harm to the sizes after it.
    if (!size.counts && size.times.empty()) continue;
    growth::Pass pass;
    pass.N = sizeOfPass(k);
    if (size.counts) {
      pass.compares = size.counts->compares;
      pass.swaps = size.counts->swaps;
      pass.copies = size.counts->copies;
    }
    if (!size.times.empty()) {
      // Only the timing runs count here; the times of the counted program are in countedTimes and
      // stay out of the fit.
      pass.seconds = median(size.times);
      run.withReport = true;
    }
    run.passes.push_back(pass);
  }
  std::string lines;
  // The fitted text is split again to indent each line by four spaces, which markdown shows as a
  // code block.
  std::istringstream fitted(growth::fitLines(run));
  for (std::string line; std::getline(fitted, line);) {
    lines += "    " + line + "\n";
  }
  return lines;
}

// The lines of a program's own section.
std::string programSection(const ProgramResult& result) {
  std::string text = "### " + result.program.label + "\n\n";
  text += "- program: " + result.program.given + ", sort body " +
          result.program.body + "\n";
  text += "- runs: " + std::to_string(result.timingRuns) +
          " of the timing twin, " + std::to_string(result.countedRuns) +
          " of the counted program\n";
  // Equal endings are merged into one line with their number, so five runs that ended alike take
  // one line. The map also puts the lines in alphabetical order, independent of the order of the
  // runs.
  std::map<std::string, int> endings;
  for (const std::string& ending : result.endings) ++endings[ending];
  for (const auto& [ending, runs] : endings) {
    text += "- " + std::to_string(runs) + (runs == 1 ? " run " : " runs ") +
            ending + "\n";
  }
  const std::string unsorted = sizesWhere(result, [](const SizeResult& s) {
    return s.checks.starts_with("unsorted");
  });
  const std::string corrupted = sizesWhere(result, [](const SizeResult& s) {
    return s.checks.ends_with("corrupted");
  });
  if (unsorted.empty() && corrupted.empty()) {
    text += "- checks: ok at every size reached\n";
  } else {
    text += "- checks: the sort failed them:";
    if (!unsorted.empty()) text += " out of order at N = " + unsorted + ";";
    if (!corrupted.empty()) text += " values changed at N = " + corrupted + ";";
    // Each list above ends in a semicolon; the last one becomes the line break. At least one list
    // is present in this branch, so the character replaced is always a semicolon.
    text.back() = '\n';
  }
  const std::string differ =
      sizesWhere(result, [](const SizeResult& s) { return s.countsDiffer; });
  if (!differ.empty()) {
    text +=
        "- counts: the body is not deterministic: its counted runs differ "
        "at N = " +
        differ + "\n";
  }
  text += "- verdict: " + result.verdictNote + "\n\n";
  return text + fits(result) + "\n";
}

// The ratio panel's height fits the sizes from this pass on: below, a
// program's first calls (its code and data still cold) can take many times
// the others' and would flatten the panel.
constexpr int kFirstFittedRatio = 5;

// Starts from 1 so that the baseline stays in view even when all other programs are faster. The
// factor leaves room above the highest point: a largest ratio of 2 gives an axis up to 2.3.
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

// Called once per counted run. Pass k of the run belongs to size k, so the run must not hold more
// passes than result has sizes.
void addCountedRun(ProgramResult& result, const growth::Run& run) {
  ++result.countedRuns;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    const growth::Pass& pass = run.passes[k];
    SizeResult& size = result.sizes[k];
    const SizeResult::Counts counts{pass.compares, pass.swaps, pass.copies};
    const std::string checks = checksOf(pass);
    // Each run is compared with the one before it, and the flag is never cleared: compares of 10,
    // 12 and 10 leave it set although the first and last agree. A change in the checks alone sets
    // it too. On the first run there are no counts yet and nothing to compare.
    if (size.counts && (*size.counts != counts || size.checks != checks)) {
      size.countsDiffer = true;
    }
    // The latest run replaces the earlier one, so the reports show the counts and checks of the
    // last run that reached this size, while the times are collected from every run.
    size.counts = counts;
    size.checks = checks;
    if (pass.seconds) size.countedTimes.push_back(*pass.seconds);
  }
}

// Takes only the times; any counts or checks in the run are ignored. As in addCountedRun(), the
// position of a pass decides its size.
void addTimingRun(ProgramResult& result, const growth::Run& run) {
  ++result.timingRuns;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    if (run.passes[k].seconds) {
      result.sizes[k].times.push_back(*run.passes[k].seconds);
    }
  }
}

// Reads the verdict program's output line by line. Lines of the form "N = 16: ..." are filed under
// their size, lines for an N outside the sweep are skipped, and the very last line supplies the
// note.
void addVerdict(ProgramResult& result, const std::string& output) {
  // Each failed rule's line starts with these words; its short name goes
  // into the checks column.
  static const std::vector<std::pair<std::string, std::string>> kRules{
      {"out of order", "order"},
      {"values changed", "values"},
      {"writes outside", "writes"},
      {"fewer counted comparisons", "compares"},
      {"the body drew from rand()", "rand"}};
  std::istringstream lines(output);
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    last = line;
    long long N = 0;
    int used = 0;
    // sscanf does not count %n in its result, so a line with a number but no colon after it also
    // returns 1. used then stays 0, which tells the two apart. For "N = 16: ok (" it is 8, the
    // start of the text after the prefix.
    if (std::sscanf(line.c_str(), "N = %lld: %n", &N, &used) != 1 ||
        used == 0) {
      continue;
    }
    for (int k = 0; k < kPasses; ++k) {
      if (sizeOfPass(k) != N) continue;
      std::optional<std::string>& verdict =
          result.sizes[static_cast<size_t>(k)].verdict;
      const std::string what = line.substr(static_cast<size_t>(used));
      // From here on the size counts as judged. An empty string means that it passed so far, while
      // nullopt means that the verdict never mentioned it.
      if (!verdict) verdict = "";
      if (what.starts_with("ok (")) continue;
      // A failure that matches none of the known beginnings is still recorded, so that a new
      // message cannot pass for ok.
      std::string rule = "other";
      for (const auto& [start, name] : kRules) {
        if (what.starts_with(start)) rule = name;
      }
      *verdict += (verdict->empty() ? "" : "+") + rule;
    }
  }
  // A finished verdict ends with this line, so any other last line, or no output at all, is
  // reported as unfinished. The 9 is the length of "verdict: ".
  result.verdictNote = last.starts_with("verdict: ")
                           ? last.substr(9)
                           : "the verdict program did not finish";
}

// Takes a copy because it sorts. values must not be empty, as mid - 1 would wrap below zero;
// callers test for that first. An even number of values gives the mean of the middle two: 1, 2, 3
// and 10 give 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Needs timing runs on both sides and a positive baseline to divide by. Below 1 the program is
// faster than the first: medians of 3 ms against 4 ms give 0.75. The p value comes from all the
// single times, not from the medians. For program 0 it compares the times with themselves, and the
// ratio is 1.
std::optional<Ratio> ratioToFirst(const std::vector<ProgramResult>& results,
                                  size_t program, size_t size) {
  const std::vector<double>& times = results[program].sizes[size].times;
  const std::vector<double>& first = results[0].sizes[size].times;
  if (times.empty() || first.empty() || median(first) <= 0) return std::nullopt;
  return Ratio{median(times) / median(first), mannWhitney(times, first).p};
}

// results must not be empty, since the first program names the ratio table.
std::string markdownReport(const std::vector<ProgramResult>& results) {
  // Makes a cell function for one of the three counters, so that the count tables share their
  // handling of missing counts. The inner lambda keeps field by value because it outlives this
  // call.
  const auto countCell = [&](int64_t SizeResult::Counts::*field) {
    return [&results, field](size_t p, size_t k) {
      const auto& counts = results[p].sizes[k].counts;
      return counts ? std::to_string((*counts).*field) : "";
    };
  };
  std::string text = "## Counts of the counted programs\n\n";
  text += table("compares per pass", results,
                countCell(&SizeResult::Counts::compares));
  text +=
      table("swaps per pass", results, countCell(&SizeResult::Counts::swaps));
  text +=
      table("copies per pass", results, countCell(&SizeResult::Counts::copies));
  text += table(
      "checks (ok, unsorted, corrupted; verdict: the rules it failed)", results,
      [&](size_t p, size_t k) { return checksCell(results[p].sizes[k]); });
  text += "## Times\n\n";
  text += table("time of the timing twin: median (min-max) of its runs",
                results, [&](size_t p, size_t k) -> std::string {
                  const std::vector<double>& times = results[p].sizes[k].times;
                  if (times.empty()) return "";
                  const double mid = median(times);
                  const auto [low, high] =
                      std::minmax_element(times.begin(), times.end());
                  // The extremes are scaled to the median's unit, so the unit is printed once and
                  // the three numbers can be compared directly.
                  return duration(mid, mid) + " (" +
                         withoutUnit(duration(*low, mid)) + "-" +
                         withoutUnit(duration(*high, mid)) + ")";
                });
  text += table("time of the counted program: median of its runs", results,
                [&](size_t p, size_t k) -> std::string {
                  const std::vector<double>& times =
                      results[p].sizes[k].countedTimes;
                  if (times.empty()) return "";
                  return duration(median(times), median(times));
                });
  text += table("time ratio to " + results[0].program.label +
                    ": ratio of the medians, ~ where a Mann-Whitney U test "
                    "finds no significant difference (p >= 0.05)",
                results, [&](size_t p, size_t k) -> std::string {
                  // The baseline gets a plain 1, without a test against itself, and only where it
                  // has times.
                  if (p == 0)
                    return results[0].sizes[k].times.empty() ? "" : "1";
                  const std::optional<Ratio> ratio =
                      ratioToFirst(results, p, k);
                  // Empty when either side lacks times, so the cell shows this program's
                  // notReached text even if it is the first program that has none.
                  if (!ratio) return "";
                  if (!ratio->significant()) return "~";
                  char cell[32];
                  std::snprintf(cell, sizeof cell, "%.3g", ratio->ratio);
                  return cell;
                });
  text += "## Each program\n\n";
  for (const ProgramResult& r : results) text += programSection(r);
  return text;
}

std::string csvReport(const std::vector<ProgramResult>& results) {
  std::string csv =
      "program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,"
      "time_max_s,counted_time_median_s,ratio_to_first,p_value,significant\n";
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
      const SizeResult& size = results[p].sizes[k];
      // Every branch below must add as many fields as the header has columns for it, blank ones
      // included, or the later values would slide under the wrong names. A row has 14 fields in
      // all.
      std::vector<std::string> fields{
          csvField(results[p].program.label),
          std::to_string(sizeOfPass(static_cast<int>(k)))};
      if (size.counts) {
        fields.insert(fields.end(), {std::to_string(size.counts->compares),
                                     std::to_string(size.counts->swaps),
                                     std::to_string(size.counts->copies)});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      fields.push_back(csvField(checksCell(size)));
      if (size.times.empty()) {
        // The number of runs is left blank as well here, not written as 0.
        fields.insert(fields.end(), {"", "", "", ""});
      } else {
        const auto [low, high] =
            std::minmax_element(size.times.begin(), size.times.end());
        fields.insert(fields.end(), {std::to_string(size.times.size()),
                                     number(median(size.times)), number(*low),
                                     number(*high)});
      }
      fields.push_back(
          size.countedTimes.empty() ? "" : number(median(size.countedTimes)));
      // Unlike the markdown table, the rows of the first program carry a p value too, and a ratio
      // that is not significant keeps its number.
      const std::optional<Ratio> ratio = ratioToFirst(results, p, k);
      if (ratio) {
        fields.insert(fields.end(), {number(ratio->ratio), number(ratio->p),
                                     ratio->significant() ? "yes" : "no"});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      for (size_t f = 0; f < fields.size(); ++f) {
        csv += (f == 0 ? "" : ",") + fields[f];
      }
      csv += "\n";
    }
  }
  return csv;
}

std::string chartData(const std::vector<ProgramResult>& results) {
  std::ostringstream data;
  // Values gnuplot leaves out: NaN, and on the log axes whatever is not
  // positive.
  const auto positive = [](double v) { return v > 0 ? number(v) : "NaN"; };
  for (size_t p = 0; p < results.size(); ++p) {
    data << "# " << p
         << ": N compares time_median time_min time_max ratio_to_first\n";
    for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
      const SizeResult& size = results[p].sizes[k];
      // Each size gets a row even without data, with NaN in the empty columns. The columns are N,
      // compares, median, fastest, slowest and ratio, numbered from 1, and chartScript() refers to
      // them by these numbers.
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
      // The ratio needs no positive filter, because its panel has a linear axis.
      data << ' ' << (ratio ? number(ratio->ratio) : "NaN") << '\n';
    }
    // Together with the end of the last row this makes two blank lines, which gnuplot takes as the
    // border between two data sets. A program without any data still gets its block, so that index
    // p stays right for the ones after it.
    data << "\n\n";  // the next program is the next index
  }
  return data.str();
}

// The script is a sequence of settings and plots in which order matters: a setting holds for every
// later panel until it is changed. The first two panels share the logarithmic y axis, which is
// switched off before the ratio panel.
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
      // Index and line type both follow p, not the number of curves drawn so far, so a program
      // keeps its colour in all panels even where another one is skipped.
      plot += (plot.empty() ? "plot " : ", \\\n     ") +
              std::string("ARG2 index ") + std::to_string(p) + " using " +
              using_ + " with " + style + " lt " + std::to_string(p + 1) +
              " lw 2 pt 7 ps 0.7 title " +
              gnuplotLabel(results[p].program.label) + " noenhanced";
    }
    // A panel with no curves must still use up its place in the layout; otherwise the next panel
    // would move up into it.
    return "set title \"" + title + "\"\n" +
           (plot.empty() ? std::string("set multiplot next\n") : plot + "\n");
  };
  std::ostringstream script;
  script << "set terminal pngcairo size 1200,1500 enhanced font \"sans,11\"\n"
         << "set output ARG1\n"
         << "set datafile missing \"NaN\"\n"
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
         << "set yrange [0:" << number(ratioPanelTop(results)) << "]\n"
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
