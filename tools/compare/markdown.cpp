#include "markdown.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "growth_fit.h"
#include "statistics.h"

namespace compare {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;
using tools::median;

// seconds in the unit that suits the largest of them, with three
// significant digits: "69.6 µs".
std::string duration(double seconds, double unitOf) {
  struct Unit {
    double size;
    const char* name;
  };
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

std::string withoutUnit(const std::string& text) {
  return text.substr(0, text.find(' '));
}

// The sizes for which keep() holds, as "16, 32, 64".
std::string sizesWhere(const ProgramResult& result,
                       const std::function<bool(const SizeResult&)>& keep) {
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
      text += " " + (value.empty() ? results[p].notReached : value) + " |";
    }
    text += "\n";
  }
  return text + "\n";
}

// The fit lines of a program: its counts, and the medians of its timing
// runs.
std::string fits(const ProgramResult& result) {
  tools::Run run;
  for (int k = 0; k < kPasses; ++k) {
    const SizeResult& size = result.sizes[static_cast<size_t>(k)];
    if (!size.counts && size.times.empty()) continue;
    tools::Pass pass;
    pass.N = sizeOfPass(k);
    if (size.counts) {
      pass.compares = size.counts->compares;
      pass.swaps = size.counts->swaps;
      pass.copies = size.counts->copies;
    }
    if (!size.times.empty()) {
      pass.seconds = median(size.times);
      run.withReport = true;
    }
    run.passes.push_back(pass);
  }
  std::string lines;
  std::istringstream fitted(tools::fitLines(run));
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
  const bool counted =
      std::any_of(result.sizes.begin(), result.sizes.end(),
                  [](const SizeResult& s) { return s.counts.has_value(); });
  if (!counted) {
    text += "- checks: none made: no counted run reached a size\n";
  } else if (unsorted.empty() && corrupted.empty()) {
    text += "- checks: ok at every size reached\n";
  } else {
    text += "- checks: the sort failed them:";
    if (!unsorted.empty()) text += " out of order at N = " + unsorted + ";";
    if (!corrupted.empty()) text += " values changed at N = " + corrupted + ";";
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
  if (!result.reachedAny())
    return text + "    no size was reached: nothing to fit\n\n";
  return text + fits(result) + "\n";
}

}  // namespace

std::string markdownReport(const std::vector<ProgramResult>& results) {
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
      [&](size_t p, size_t k) { return checksText(results[p].sizes[k]); });
  text += "## Times\n\n";
  text += table("time of the timing twin: median (min-max) of its runs",
                results, [&](size_t p, size_t k) -> std::string {
                  const std::vector<double>& times = results[p].sizes[k].times;
                  if (times.empty()) return "";
                  const double mid = median(times);
                  const auto [low, high] =
                      std::minmax_element(times.begin(), times.end());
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
                  if (p == 0)
                    return results[0].sizes[k].times.empty() ? "" : "1";
                  const std::optional<Ratio> ratio =
                      ratioToFirst(results, p, k);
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

}  // namespace compare
