/*
 * Builds the report as a list of blocks (headings, paragraphs, items, fit lines and tables), which
 * a writer such as markdownOf then turns into text. reportBlocks decides the outline: one input
 * gets its report alone, several get a table across them first and then a report each. inputReport
 * makes the tables through table(), which asks a function for the cell of program p at size k, and
 * ends with a section per program. Results and analysis are read by the same two indexes
 * throughout, so they must list the same programs and sizes in the same order.
 */
#include "report_blocks.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <utility>

#include "analysis.h"
#include "growth_fit.h"
#include "programs.h"
#include "summary.h"
#include "twin_lines.h"
#include "verdict_lines.h"

namespace compare {

namespace {

// seconds in the unit that suits the largest of them, with three
// significant digits: "69.6 µs".
std::string duration(double seconds, double unitOf) {
  // unitOf picks the unit and seconds gives the number, so that several durations can be shown in
  // the unit of one of them.
  struct Unit {
    double size;
    const char* name;
  };
  static constexpr Unit kUnits[] = {
      {1, "s"}, {1e-3, "ms"}, {1e-6, "µs"}, {1e-9, "ns"}};
  // The units run from large to small, and the first that is not above unitOf is taken: 6.96e-5
  // passes s and ms and stops at µs, which gives 69.6. Nanoseconds remain for whatever is smaller,
  // 0 included.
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

// Cuts at the space that duration() puts before the unit. A text without a space comes back whole,
// as find then gives npos.
std::string withoutUnit(const std::string& text) {
  return text.substr(0, text.find(' '));
}

// The sizes for which keep() holds, as "16, 32, 64".
std::string sizesWhere(const ProgramResult& result,
                       const std::function<bool(const SizeResult&)>& keep) {
  std::string sizes;
  for (const SizeResult& size : result.sizes) {
    if (keep(size)) {
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(size.N);
    }
  }
  return sizes;
}

ReportBlock heading(int level, std::string text) {
  ReportBlock block;
  block.kind = ReportBlock::Kind::kHeading;
  block.level = level;
  block.text = std::move(text);
  return block;
}

// The lines of markdown list items ("- ...\n"), without their "- ".
ReportBlock items(const std::string& lines) {
  ReportBlock block;
  block.kind = ReportBlock::Kind::kItems;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // A line without the mark is kept as it stands.
    block.lines.push_back(line.starts_with("- ") ? line.substr(2) : line);
  }
  return block;
}

// One titled table: a row per size, a column per program.
void table(
    std::vector<ReportBlock>& blocks, const std::string& title,
    const std::vector<ProgramResult>& results,
    const std::function<std::string(size_t program, size_t size)>& cell) {
  blocks.push_back(heading(3, title));
  ReportBlock block;
  block.kind = ReportBlock::Kind::kTable;
  block.table.header.emplace_back("N");
  for (const ProgramResult& r : results) {
    block.table.header.push_back(r.program.label);
  }
  // The rows follow the sizes of the first program. There must be at least one result, and every
  // other one needs an entry for each of these sizes, even where it has no value.
  for (size_t k = 0; k < results[0].sizes.size(); ++k) {
    std::vector<std::string> row{std::to_string(results[0].sizes[k].N)};
    for (size_t p = 0; p < results.size(); ++p) {
      const std::string value = cell(p, k);
      // An empty cell is how the cell functions say that there is no value; the program's own
      // notReached text takes its place.
      row.push_back(value.empty() ? results[p].notReached : value);
    }
    block.table.rows.push_back(std::move(row));
  }
  blocks.push_back(std::move(block));
}

std::string percent(double fraction);

// The fit lines of a program: its counts, and its median times per sort.
std::string fits(const ProgramResult& result, const ProgramAnalysis& analysis) {
  tools::Run run;
  for (size_t k = 0; k < result.sizes.size(); ++k) {
    // A size is kept when it has counts or a time; it need not have both.
    const SizeResult& size = result.sizes[k];
    const std::optional<TimeSummary>& time = analysis[k].time;
    // A fit needs N > 1.
    if ((!size.counts && !time) || size.N < 2) continue;
    tools::Pass pass;
    pass.N = size.N;
    if (size.counts) {
      pass.compares = size.counts->compares;
      pass.swaps = size.counts->swaps;
      pass.copies = size.counts->copies;
    }
    if (time) {
      pass.seconds = time->median;
      run.withReport = true;
    }
    run.passes.push_back(pass);
  }
  std::string lines;
  std::istringstream fitted(tools::fitLines(run));
  for (std::string line; std::getline(fitted, line);) {
    // The indent is taken off again in programSection, where the lines become a block. Its line
    // for a program that reached no size has the same four spaces for that reason.
    lines += "    " + line + "\n";
  }
  return lines;
}

// The blocks of a program's own section.
void programSection(std::vector<ReportBlock>& blocks,
                    const ProgramResult& result,
                    const ProgramAnalysis& analysis) {
  blocks.push_back(heading(3, result.program.label));
  // Each finding is one line that begins with "- " and ends in a line feed. items() splits the
  // whole at the end, so a line feed inside a finding would make two items of it.
  std::string text = "- program: " + shownName(result.program.given) +
                     ", sort body " + result.program.body + "\n";
  text += "- runs: " + std::to_string(result.timingRuns) +
          " of the timing twin, " + std::to_string(result.countedRuns) +
          " of the counted program\n";
  std::string unstable;
  std::string states;
  for (size_t k = 0; k < analysis.size(); ++k) {
    const std::optional<TimeSummary>& time = analysis[k].time;
    if (!time) continue;
    const std::string N = std::to_string(result.sizes[k].N);
    if (time->unstable) unstable += (unstable.empty() ? "" : ", ") + N;
    if (time->states) {
      // Both times are in the unit of the fast one, so that they compare at a glance: "64 (25.2 ns
      // in 6, 50.1 ns in 8)", where 6 and 8 are the rounds in each group.
      states += (states.empty() ? "" : "; ") + N + " (" +
                duration(time->states->fast, time->states->fast) + " in " +
                std::to_string(time->states->fastRounds) + ", " +
                duration(time->states->slow, time->states->fast) + " in " +
                std::to_string(time->states->slowRounds) + ")";
    }
  }
  if (!unstable.empty()) {
    text += "- unstable: the samples spread more than " +
            percent(kUnstableSpread) +
            " within the processes at N = " + unstable + "\n";
  }
  if (!states.empty()) {
    text += "- two states: the rounds fall into two groups far apart at N = " +
            states + "\n";
  }
  // Runs that ended in the same way are counted together. The map lists the endings by their text,
  // not in the order of the runs.
  std::map<std::string, int> endings;
  for (const std::string& ending : result.endings) ++endings[ending];
  for (const auto& [ending, runs] : endings) {
    text += "- " + std::to_string(runs) + (runs == 1 ? " run " : " runs ") +
            ending + "\n";
  }
  // The checks are read by how their text begins and by how it ends, so a size whose text names
  // both failures appears in both lists.
  const std::string unsorted = sizesWhere(result, [](const SizeResult& s) {
    return s.checks.starts_with("unsorted");
  });
  const std::string corrupted = sizesWhere(result, [](const SizeResult& s) {
    return s.checks.ends_with("corrupted");
  });
  const bool counted =
      std::any_of(result.sizes.begin(), result.sizes.end(),
                  [](const SizeResult& s) { return s.counts.has_value(); });
  // Must come first: where nothing was counted both lists can be empty as well, and the next case
  // would report checks that were not made as ok.
  if (!counted) {
    text += "- checks: none made: no counted run reached a size\n";
  } else if (unsorted.empty() && corrupted.empty()) {
    text += "- checks: ok at every size reached\n";
  } else {
    text += "- checks: the sort failed them:";
    if (!unsorted.empty()) text += " out of order at N = " + unsorted + ";";
    if (!corrupted.empty()) text += " values changed at N = " + corrupted + ";";
    // At least one of the two lists was added, and each ends in a semicolon. The last semicolon
    // becomes the line feed that ends the item.
    text.back() = '\n';
  }
  // A wrong result said once for each run of neighbouring sizes where the
  // twin found it the same.
  for (size_t k = 0; k < result.sizes.size();) {
    const std::string& wrong = result.sizes[k].wrong;
    size_t end = k + 1;
    // Sizes without a wrong result are not joined: end stays at k + 1 and they are stepped over
    // one at a time. With the same text at the indexes 3, 4 and 5, k is 3 and end becomes 6, so
    // the item says 3 sizes and names those at 3 and 5.
    while (end < result.sizes.size() && !wrong.empty() &&
           result.sizes[end].wrong == wrong) {
      ++end;
    }
    if (wrong.empty()) {
      k = end;
      continue;
    }
    const std::string first = std::to_string(result.sizes[k].N);
    // A forged time is said as a wrong result is, with why.
    const bool forged = wrong == protocol::kForged;
    const std::string what = forged ? std::string(protocol::kForged) +
                                          " (its times were shorter "
                                          "than its process ran)"
                                    : "wrong result";
    // A forged time already has its explanation in what, so it gets neither the text in brackets
    // nor "timing: " in front.
    const std::string why = forged ? "" : " (" + wrong + ")";
    text += end - k == 1
                ? "- " + std::string(forged ? "" : "timing: ") + what +
                      " at N = " + first + why +
                      ": no time is shown for that size\n"
                : "- " + std::string(forged ? "" : "timing: ") + what + " at " +
                      std::to_string(end - k) + " sizes, N = " + first + " … " +
                      std::to_string(result.sizes[end - 1].N) + why +
                      ": no time is shown for them\n";
    k = end;
  }
  const std::string differ =
      sizesWhere(result, [](const SizeResult& s) { return s.countsDiffer; });
  if (!differ.empty()) {
    text += "- " +
            std::string(protocol::ruleWords(protocol::Rule::kSweepCounts)) +
            ": the verdict's runner counted otherwise at N = " + differ + " (" +
            std::string(protocol::kSweepCountsCause) + ")\n";
  }
  text += "- verdict: " + result.verdictNote + "\n";
  if (!result.brokenElsewhere.empty()) {
    text += "- verdict elsewhere: " + result.brokenElsewhere + "\n";
  }
  if (!result.instructionsNote.empty()) {
    text += "- instructions: " + result.instructionsNote + "\n";
  }
  blocks.push_back(items(text));
  ReportBlock fitted;
  fitted.kind = ReportBlock::Kind::kFits;
  std::istringstream in(result.reachedAny()
                            ? fits(result, analysis)
                            : "    no size was reached: nothing to fit\n");
  for (std::string line; std::getline(in, line);) {
    // Takes off the indent of four. The min is for a line shorter than that, on which substr would
    // throw.
    fitted.lines.push_back(line.substr(std::min<size_t>(4, line.size())));
  }
  blocks.push_back(std::move(fitted));
}

// "5%".
std::string percent(double fraction) {
  char text[16];
  // Rounded to a whole number: 0.062 gives "6%".
  std::snprintf(text, sizeof text, "%.0f%%", fraction * 100);
  return text;
}

// The time cell: "4.31 ns (4.29–4.35)", then its marks: "unstable ±6%"
// where the samples spread within the processes, "two states: 25.2 ns ×6,
// 50.1 ns ×8" where the rounds fell into two groups.
std::string timeCell(const TimeSummary& time) {
  // Both ends of the interval are in the median's unit, which is why theirs can be left out. A
  // median of 990 ns with an upper end of 1.02 µs shows that end as 1020.
  std::string cell = duration(time.median, time.median) + " (" +
                     withoutUnit(duration(time.low, time.median)) + "–" +
                     withoutUnit(duration(time.high, time.median)) + ")";
  if (time.unstable) cell += " unstable ±" + percent(time.spread);
  if (time.states) {
    cell += " two states: " + duration(time.states->fast, time.median) + " ×" +
            std::to_string(time.states->fastRounds) + ", " +
            duration(time.states->slow, time.median) + " ×" +
            std::to_string(time.states->slowRounds);
  }
  return cell;
}

// The ratio cell: "0.63 (0.61–0.65)", and "~0.98 (0.95–1.02)" where the
// difference is not significant.
std::string ratioCell(const RatioSummary& ratio) {
  std::string cell = ratio.significant() ? "" : "~";
  cell += threeDigits(ratio.ratio);
  cell += " (" + threeDigits(ratio.low) + "–" + threeDigits(ratio.high) + ")";
  return cell;
}

// The datasheet of each program, a row each and a column per field
// ("not known" where its verdict gave none), under its heading; nothing
// when no program has one.
void datasheetTable(std::vector<ReportBlock>& blocks,
                    const std::vector<ProgramResult>& results) {
  // One datasheet is enough for the table, and then every program has a row in it.
  if (std::all_of(results.begin(), results.end(),
                  [](const ProgramResult& r) { return r.datasheet.empty(); })) {
    return;
  }
  blocks.push_back(heading(2, "Datasheet"));
  ReportBlock about;
  about.text =
      "What kind of sort each program is, as its verdict found from its "
      "sorts: stability, the extra heap and stack on random and at most, "
      "whether it sorts in place, its work on presorted inputs against "
      "random's, and the worst input it found.";
  blocks.push_back(std::move(about));
  ReportBlock block;
  block.kind = ReportBlock::Kind::kTable;
  // Makes markdownOf leave out the right alignment that it gives to columns of numbers.
  block.table.numeric = false;
  block.table.cards = true;
  block.table.header.emplace_back("program");
  for (const std::string_view field : protocol::kDatasheetFields) {
    block.table.header.emplace_back(field);
  }
  for (const ProgramResult& result : results) {
    std::vector<std::string> row{result.program.label};
    for (const std::string_view field : protocol::kDatasheetFields) {
      const std::string value = datasheetValue(result, field);
      // Tells two cases apart: a program without any datasheet gets the reason in brackets, and
      // one whose datasheet lacks only this field gets the bare words.
      row.push_back(!value.empty() ? value
                    : result.datasheet.empty()
                        ? "not known (" + noDatasheetReason(result) + ")"
                        : "not known");
    }
    block.table.rows.push_back(std::move(row));
  }
  blocks.push_back(std::move(block));
}

// The report of one input.
void inputReport(std::vector<ReportBlock>& text, const AnalysedInput& input,
                 int samples, bool single) {
  const std::vector<ProgramResult>& results = input.input->results;
  const std::vector<ProgramAnalysis>& analysis = input.analysis;
  // Makes the cell function for one of the counts, so that the three tables share it. The inner
  // function keeps field by value, because the outer call is over when table() uses it. results is
  // held by reference and outlives those calls.
  const auto countCell = [&](int64_t SizeResult::Counts::*field) {
    return [&results, field](size_t p, size_t k) {
      const auto& counts = results[p].sizes[k].counts;
      return counts ? std::to_string((*counts).*field) : "";
    };
  };
  text.push_back(heading(2, "Summary"));
  text.push_back(items(summaryLines(results, analysis)));
  // With several inputs reportBlocks adds the datasheet itself, once, ahead of the inputs.
  if (single) datasheetTable(text, results);
  text.push_back(heading(2, "Counts of the counted programs"));
  table(text, "compares per pass", results,
        countCell(&SizeResult::Counts::compares));
  table(text, "swaps per pass", results, countCell(&SizeResult::Counts::swaps));
  table(text, "copies per pass", results,
        countCell(&SizeResult::Counts::copies));
  table(
      text,
      "checks (ok, unsorted, corrupted; verdict: the rules it failed; timing: "
      "a result of the timing twin that was wrong)",
      results,
      [&](size_t p, size_t k) { return checksText(results[p].sizes[k]); });
  if (std::any_of(results.begin(), results.end(), [](const ProgramResult& r) {
        return !r.brokenElsewhere.empty();
      })) {
    // The verdict's findings beside these sizes, on the table's last row.
    std::vector<std::string> row{"elsewhere"};
    for (const ProgramResult& r : results) {
      row.push_back(r.brokenElsewhere.empty() ? "ok"
                                              : "verdict:" + r.brokenElsewhere);
    }
    // text.back() is the checks table that table() has just added, so no block may be added
    // between the two. The row has a first cell and one per program, as the header has.
    text.back().table.rows.push_back(std::move(row));
  }
  text.push_back(heading(2, "Times"));
  const int rounds = results[0].timingRuns;
  table(text,
        "time per sort of the timing twin: median (95% interval) of " +
            std::to_string(rounds) + " processes of up to " +
            std::to_string(samples) +
            " warm, batched samples each; unstable where the samples "
            "spread more than " +
            percent(kUnstableSpread) +
            " within the processes; two states where the processes' "
            "medians fall into two groups",
        results, [&](size_t p, size_t k) -> std::string {
          // Looked at before the time, so that a size with a wrong result shows what was wrong and
          // not a time.
          const std::string& wrong = results[p].sizes[k].wrong;
          if (wrong == protocol::kForged) return std::string(wrong);
          if (!wrong.empty()) return "wrong result (" + wrong + ")";
          const auto& time = analysis[p][k].time;
          return time ? timeCell(*time) : "";
        });
  table(text,
        "time ratio to " + results[0].program.label +
            ": estimate (95% interval) from the paired rounds; ~ "
            "before it where a signed-rank test finds no significant "
            "difference after Holm's correction over the " +
            std::to_string(
                testsOfTable(results.size(), results[0].sizes.size())) +
            " tests of this table",
        results, [&](size_t p, size_t k) -> std::string {
          const std::string& wrong = results[p].sizes[k].wrong;
          if (wrong == protocol::kForged) return std::string(wrong);
          if (!wrong.empty()) return "wrong result";
          // The first program is the measure of the others, so its ratio is 1 wherever it has a
          // time. Without one the cell is empty, and table() fills in why.
          if (p == 0) return analysis[0][k].time ? "1" : "";
          const auto& ratio = analysis[p][k].ratio;
          return ratio ? ratioCell(*ratio) : "";
        });
  // One program with a note is enough to show the table; the cells of a program without figures
  // fall back on its notReached text.
  const bool instructions =
      std::any_of(results.begin(), results.end(),
                  [](const auto& r) { return !r.instructionsNote.empty(); });
  if (instructions) {
    table(text, "instructions per sort of the timing twin (cachegrind)",
          results, [&](size_t p, size_t k) -> std::string {
            const auto& counted = results[p].sizes[k].instructions;
            return counted ? instructionsText(*counted) : "";
          });
  }
  // The caches are described once for all the tables below, in the words of the first program that
  // has them.
  const auto simulated =
      std::find_if(results.begin(), results.end(),
                   [](const auto& r) { return !r.simulatedCaches.empty(); });
  if (simulated != results.end()) {
    // What one element costs, a table per figure.
    text.push_back(heading(2, "Per element, under cachegrind"));
    ReportBlock about;
    about.text =
        "The timing twin's sorts under cachegrind's cache and branch "
        "simulation, less as many empty sorts of the same inputs, over the "
        "elements sorted; simulated caches: " +
        simulated->simulatedCaches + ".";
    text.push_back(std::move(about));
    // One table per pair of title and field. The type of the list is spelled out because the
    // nested braces alone give the loop no type to deduce.
    for (const auto& figure : std::initializer_list<
             std::pair<const char*, double protocol::Explained::*>>{
             {"instructions per element", &protocol::Explained::instructions},
             {"branches per element", &protocol::Explained::branches},
             {"mispredicted branches per element",
              &protocol::Explained::mispredicted},
             {"first-level data misses per element",
              &protocol::Explained::firstLevel},
             {"last-level misses per element",
              &protocol::Explained::lastLevel}}) {
      double protocol::Explained::*const field = figure.second;
      table(text, figure.first, results,
            [&results, field](size_t p, size_t k) -> std::string {
              const auto& explained = results[p].sizes[k].explained;
              return explained ? perElementText((*explained).*field) : "";
            });
    }
  }
  text.push_back(heading(2, "Each program"));
  for (size_t p = 0; p < results.size(); ++p) {
    programSection(text, results[p], analysis[p]);
  }
}

// "N^2 (slope 2.00)": the growth class of a series and its slope, fitted
// as the fit lines fit it; "" when there are too few sizes.
std::string growthOf(const std::vector<double>& n, const std::vector<double>& y,
                     double least) {
  const std::optional<tools::GrowthFit> fit = tools::fitSeries(n, y, least);
  if (!fit) return "";
  // An ambiguous fit is not put under the name of a single class; fitText words it instead.
  const std::string name = fit->ambiguous()
                               ? tools::fitText(*fit)
                               : std::string(tools::growthName(fit->growth));
  char text[96];
  // Without a slope the format is "%s" alone. The number is then still passed but not printed,
  // which printf allows, so the 0 does not appear as if it were measured.
  std::snprintf(text, sizeof text, fit->slope ? "%s (slope %.2f)" : "%s",
                name.c_str(), fit->slope.value_or(0));
  return text;
}

// The summary cell of a program on an input: the growth of its compares
// and of its time, and its ratio to the first program at the largest size
// both reached.
std::string summaryCell(const std::vector<ProgramResult>& results,
                        const std::vector<ProgramAnalysis>& analysis,
                        size_t p) {
  // Each series has its own list of sizes, because a size can have counts and no time, or the
  // reverse. With counts at 2, 4 and 8 and times at 4 and 8, n is {2, 4, 8} and tn is {4, 8}, so
  // each value stays beside its own N.
  std::vector<double> n;
  std::vector<double> compares;
  std::vector<double> tn;
  std::vector<double> times;
  for (size_t k = 0; k < results[p].sizes.size(); ++k) {
    const double N = static_cast<double>(results[p].sizes[k].N);
    if (N < 2) continue;  // a fit needs N > 1
    if (const auto& counts = results[p].sizes[k].counts) {
      n.push_back(N);
      compares.push_back(static_cast<double>(counts->compares));
    }
    if (const auto& time = analysis[p][k].time) {
      tn.push_back(N);
      times.push_back(time->median);
    }
  }
  std::string cell;
  if (const std::string g = growthOf(n, compares, 0); !g.empty()) {
    cell += "compares " + g;
  }
  if (const std::string g = growthOf(tn, times, tools::kMinFittedSeconds);
      !g.empty()) {
    // The brackets join "time " and g into a string first: two plain character pointers cannot be
    // added.
    cell += (cell.empty() ? "" : "; ") + ("time " + g);
  }
  // Goes from the last size back and stops at the first ratio found. k is compared before it is
  // lowered, so with three sizes the body sees 2, 1 and 0, and the unsigned k does not wrap inside
  // it. If the ratio is missing at 2 and there at 1, the one at 1 is shown. For the first program
  // (p == 0) the loop does not run, as it has no ratio to itself.
  for (size_t k = results[p].sizes.size(); p > 0 && k-- > 0;) {
    const auto& ratio = analysis[p][k].ratio;
    if (!ratio) continue;
    cell += std::string(cell.empty() ? "" : "; ") +
            (ratio->significant() ? "" : "~") + threeDigits(ratio->ratio) +
            "× at N = " + std::to_string(results[p].sizes[k].N);
    break;
  }
  // Empty when there were too few sizes for either fit and no ratio.
  return cell.empty() ? results[p].notReached : cell;
}

}  // namespace

// Needs at least one input, with at least one program in it. Where there are several, they must
// all list the same programs in the same order, as the header of the first table takes its labels
// from the first input alone.
std::vector<ReportBlock> reportBlocks(const std::vector<AnalysedInput>& inputs,
                                      int samples) {
  std::vector<ReportBlock> blocks;
  if (inputs.size() == 1) {
    // The sweep's own input goes without a line; only another one is named.
    if (inputs[0].input->input != tools::kSweepInput) {
      ReportBlock input;
      input.text = "Input: " + inputs[0].input->input;
      blocks.push_back(input);
    }
    inputReport(blocks, inputs[0], samples, true);
    return blocks;
  }
  blocks.push_back(heading(2, "Every program on every input"));
  ReportBlock about;
  about.text =
      "Growth class (and measured slope) of the compares and of the time per "
      "sort, and the time ratio to " +
      inputs[0].input->results[0].program.label +
      " at the largest size both reached (~ before it where not "
      "significant).";
  blocks.push_back(about);
  ReportBlock every;
  every.kind = ReportBlock::Kind::kTable;
  every.table.numeric = false;
  every.table.header.emplace_back("input");
  for (const ProgramResult& r : inputs[0].input->results) {
    every.table.header.push_back(r.program.label);
  }
  for (const AnalysedInput& input : inputs) {
    std::vector<std::string> row{input.input->input};
    for (size_t p = 0; p < input.input->results.size(); ++p) {
      row.push_back(summaryCell(input.input->results, input.analysis, p));
    }
    every.table.rows.push_back(std::move(row));
  }
  blocks.push_back(std::move(every));
  // The kind of sort is the same on every input: said once.
  datasheetTable(blocks, inputs[0].input->results);
  for (const AnalysedInput& input : inputs) {
    // Level 1, above the level 2 headings that inputReport makes, so that the sections of an input
    // stand under its name.
    blocks.push_back(heading(1, "Input: " + input.input->input));
    inputReport(blocks, input, samples, false);
  }
  return blocks;
}

}  // namespace compare
