// The goals of sortbench-compare's timings, each from several repetitions:
// the twins against a reference micro-benchmark of the same sort at small
// sizes; the same program given three times; a heap sort with 3% and 10%
// more work; the time of a comparison of the five examples; and what the
// twins cost against hand-written copies and what counting costs. Prints
// rows of the benchmark table.
//
//   timing_goals <build folder> <example>...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "goal.h"
#include "helper_folders.h"
#include "process.h"
#include "statistics.h"
#include "sweep_format.h"
#include "twin_lines.h"

namespace {

namespace fs = std::filesystem;

// Rounds of the twin against its reference, and of the counting costs.
constexpr int kRounds = 7;
// Comparisons of the same program given three times.
constexpr int kSameProgramCompares = 20;
// Comparisons of the heap sorts with more work, and of the five examples.
constexpr int kCompares = 3;

constexpr double kReferenceGoal = 1.25;
constexpr double kTwinGoal = 1.02;
constexpr double kCompareSecondsGoal = 45;
// A second comparison of the same programs, their verdicts kept.
constexpr double kKeptSecondsGoal = 30;

// Being noreturn lets twinSeconds() end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "timing_goals: %s\n", what.c_str());
  std::exit(1);
}

// Runs program with args in a new folder of scratch; ends the benchmark
// when it fails.
tools::ProcessOutcome run(const std::string& program,
                          std::vector<std::string> args,
                          tools::TempFolder& scratch) {
  tools::ProcessRequest request;
  request.program = program;
  request.args = std::move(args);
  request.folder = scratch.newFolder();
  tools::ProcessOutcome outcome = tools::runProcess(request);
  // Both tests are needed: the program must have ended by exiting, and with status 0.
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    // Only the first line of the error output is quoted. Without a line feed, find() gives npos
    // and substr() takes the whole text.
    fail(program + " did not run to the end: " +
         outcome.errors.substr(0, outcome.errors.find('\n')));
  }
  return outcome;
}

// The median seconds per sort that a twin measures at size N.
double twinSeconds(const std::string& twin, int64_t N,
                   tools::TempFolder& scratch) {
  const tools::ProcessOutcome outcome =
      run(twin, {"--sizes=" + std::to_string(N)}, scratch);
  const std::string& out = outcome.output;
  // The loop condition moves end to the next line feed, so only finished lines are looked at. The
  // twin was asked for a single size, so the first line that parses as a timing is the answer.
  for (size_t at = 0, end = 0; (end = out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    if (const auto timing = protocol::readTimingLine(
            std::string_view(out).substr(at, end - at))) {
      return tools::median(timing->seconds);
    }
  }
  fail(twin + " measured no size " + std::to_string(N));
}

// The nanoseconds per sort that a reference program measures, by size.
std::vector<std::pair<int64_t, double>> referenceNanoseconds(
    const std::string& reference, const std::vector<int64_t>& sizes,
    tools::TempFolder& scratch) {
  std::vector<std::string> args;
  for (const int64_t N : sizes) args.push_back(std::to_string(N));
  // One process measures all the sizes. The reference keeps its results in a map and prints them
  // by ascending N, so the result matches sizes index by index only if sizes is ascending.
  const tools::ProcessOutcome outcome = run(reference, args, scratch);
  std::vector<std::pair<int64_t, double>> measured;
  long long N = 0;
  double ns = 0;
  for (size_t at = 0; at < outcome.output.size();) {
    // A line such as "N = 8: 31.5" fills both values and gives the pair (8, 31.5); lines that do
    // not fit are skipped.
    if (std::sscanf(outcome.output.c_str() + at, "N = %lld: %lf", &N, &ns) ==
        2) {
      measured.emplace_back(N, ns);
    }
    const size_t end = outcome.output.find('\n', at);
    // After an unfinished last line, at becomes npos, which is beyond the size of the output and
    // ends the loop.
    at = end == std::string::npos ? end : end + 1;
  }
  // A size given twice also ends here, because the reference prints one line per distinct N.
  if (measured.size() != sizes.size()) fail(reference + " measured too little");
  return measured;
}

// The CSV that a comparison of programs with default settings writes, its
// rows split at commas, its wall time, and its report. Nothing is kept
// from an earlier comparison unless cache names a folder to keep it in.
struct Compared {
  std::vector<std::vector<std::string>> rows;
  double seconds = 0;
  std::string lastLine;
  std::string report;
};
Compared compare(const std::string& tool,
                 const std::vector<std::string>& programs,
                 tools::TempFolder& scratch, const std::string& cache = "") {
  std::vector<std::string> args = programs;
  const fs::path csv = scratch.path() / "compare.csv";
  args.insert(args.end(), {"--csv", csv.string()});
  if (cache.empty()) {
    args.emplace_back("--no-cache");
  } else {
    args.insert(args.end(), {"--cache", cache});
  }
  const tools::ProcessOutcome outcome = run(tool, args, scratch);
  Compared compared;
  compared.seconds = outcome.wallSeconds;
  const std::string& out = outcome.output;
  compared.lastLine = out.substr(out.rfind('\n', out.size() - 2) + 1);
  compared.report = out;
  std::string text;
  if (!tools::readFile(csv, text).empty()) fail("no CSV from " + tool);
  for (size_t at = text.find('\n') + 1; at < text.size();) {
    const size_t end = text.find('\n', at);
    std::vector<std::string> row;
    for (size_t field = at; field <= end;) {
      const size_t comma = std::min(text.find(',', field), end);
      row.push_back(text.substr(field, comma - field));
      field = comma + 1;
    }
    compared.rows.push_back(row);
    at = end + 1;
  }
  return compared;
}

// The sizes at which the program given as the index-th of the
// comparison's programs differs significantly from the first, from N =
// from up.
int significantSizes(const Compared& compared, size_t index, int64_t from) {
  // Columns are counted from 0 and tied to the order in which sortbench-compare writes them; a
  // column inserted before one of them shifts it.
  constexpr size_t kN = 1;
  constexpr size_t kSignificant = 13;
  int count = 0;
  for (size_t k = 0; k < sweep::kPasses; ++k) {
    const std::vector<std::string>& row =
        compared.rows[index * sweep::kPasses + k];
    // With sizes 2, 4, ... 2^20, from = 64 leaves the 15 sizes from 2^6 up and from = 4096 the 9
    // from 2^12 up, which are the totals that the rows in main() name.
    if (std::stoll(row[kN]) >= from && row[kSignificant] == "yes") ++count;
  }
  return count;
}

// The pairs whose one pooled test the summary calls significant.
int significantPairs(const Compared& compared) {
  int count = 0;
  for (size_t at = 0; at < compared.report.size();) {
    size_t end = compared.report.find('\n', at);
    if (end == std::string::npos) end = compared.report.size();
    const std::string_view line(compared.report.data() + at, end - at);
    if (line.starts_with("- ") && line.find(" up, significant") != line.npos) {
      ++count;
    }
    at = end + 1;
  }
  return count;
}

// The time ratio in the row of pass k, counted from 0: k = 15 is N = 2^16 = 65536. The cell must
// hold a number, as std::stod throws otherwise.
double ratioAt(const Compared& compared, size_t index, size_t k) {
  constexpr size_t kRatio = 11;
  return std::stod(compared.rows[index * sweep::kPasses + k][kRatio]);
}

void row(const std::string& measure, const std::string& value,
         const std::string& reference, const std::string& ratio,
         const std::string& goal, const std::string& met) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", measure.c_str(),
              value.c_str(), reference.c_str(), ratio.c_str(), goal.c_str(),
              met.c_str());
  // Flushing shows each row as soon as its goal is measured, even when the output goes to a pipe
  // or a file and the rest takes long.
  std::fflush(stdout);
}

std::string nanoseconds(const bench::Spread& s) {
  return bench::spreadText(s, "%.3g") + " ns";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: timing_goals <build folder> <example>...\n");
    return 2;
  }
  const fs::path build = fs::absolute(argv[1]);
  const std::vector<std::string> examples(argv + 2, argv + argc);
  const std::string tool = (build / "sortbench-compare").string();
  tools::TempFolder scratch(tools::temporaryBase(), "sortbench-goals");
  if (!scratch.error().empty()) fail(scratch.error());
  const auto twinOf = [&](const fs::path& folder, const std::string& name) {
    return (folder / protocol::kTwinFolder / ("sortbench-" + name)).string();
  };

  // The twins against the reference micro-benchmark, from the small sizes,
  // where a cold first call or the harness's own work would weigh most, to
  // one where a process sorts a few dozen inputs.
  const std::vector<int64_t> small{2, 8, 64, 1024, 65536};
  for (const std::string& example : examples) {
    std::vector<std::vector<double>> twin(small.size());
    std::vector<std::vector<double>> reference(small.size());
    std::vector<std::vector<double>> ratios(small.size());
    for (int round = 0; round < kRounds; ++round) {
      const auto measured = referenceNanoseconds(
          (build / "bench" / ("reference_" + example)).string(), small,
          scratch);
      for (size_t i = 0; i < small.size(); ++i) {
        const double ns =
            1e9 * twinSeconds(twinOf(build, example), small[i], scratch);
        twin[i].push_back(ns);
        reference[i].push_back(measured[i].second);
        ratios[i].push_back(ns / measured[i].second);
      }
    }
    for (size_t i = 0; i < small.size(); ++i) {
      const bench::Spread ratio = bench::spreadOf(ratios[i]);
      row(example + " at N = " + std::to_string(small[i]) +
              ": median time per sort of its timing twin against a warm, "
              "batched Google Benchmark of the same compiled sort (" +
              std::to_string(kRounds) + " rounds)",
          nanoseconds(bench::spreadOf(twin[i])),
          nanoseconds(bench::spreadOf(reference[i])) + " (reference)",
          bench::spreadText(ratio, "%.3f") + "×", "≤ 1.25×",
          bench::verdict(ratio, kReferenceGoal));
    }
  }

  // The same program three times: no size of either pair significant.
  const std::string same = (build / "sortbench-std_sort").string();
  int falseAlarms = 0;
  for (int c = 0; c < kSameProgramCompares; ++c) {
    const Compared compared = compare(tool, {same, same, same}, scratch);
    const int significant = significantSizes(compared, 1, 0) +
                            significantSizes(compared, 2, 0) +
                            significantPairs(compared);
    falseAlarms += significant > 0 ? 1 : 0;
  }
  row("std_sort given three times, " + std::to_string(kSameProgramCompares) +
          " comparisons with default settings: comparisons with any size "
          "or pooled ratio marked significant",
      std::to_string(falseAlarms) + " of " +
          std::to_string(kSameProgramCompares),
      "", "", "≤ 1 of 20", falseAlarms <= 1 ? "met" : "**missed**");

  // A heap sort with about 10% and about 3% more work.
  const fs::path slower = build / "bench" / "slower";
  std::vector<double> ten64;
  std::vector<double> three4096;
  std::vector<double> tenRatio;
  std::vector<double> threeRatio;
  for (int c = 0; c < kCompares; ++c) {
    const Compared compared =
        compare(tool,
                {(build / "sortbench-heap_sort").string(),
                 (slower / "sortbench-heap_sort_plus10").string(),
                 (slower / "sortbench-heap_sort_plus3").string()},
                scratch);
    ten64.push_back(significantSizes(compared, 1, 64));
    three4096.push_back(significantSizes(compared, 2, 4096));
    tenRatio.push_back(ratioAt(compared, 1, 15));
    threeRatio.push_back(ratioAt(compared, 2, 15));
  }
  row("heap sort with more work (its time ratio at N = 65536: " +
          bench::spreadText(bench::spreadOf(tenRatio), "%.3f") +
          "×), default settings, " + std::to_string(kCompares) +
          " comparisons: sizes N ≥ 64 significant",
      bench::spreadText(bench::spreadOf(ten64), "%.0f") + " of 15", "", "",
      "15 of 15", bench::verdict(bench::spreadOf(ten64), 15, false));
  // The heap sort with a little more work against the heap sort alone: its
  // one pooled test.
  int threeFound = 0;
  for (int c = 0; c < kCompares; ++c) {
    const Compared compared =
        compare(tool,
                {(build / "sortbench-heap_sort").string(),
                 (slower / "sortbench-heap_sort_plus3").string()},
                scratch);
    threeFound += significantPairs(compared) > 0 ? 1 : 0;
  }
  row("heap sort with a little more work against the heap sort, default "
      "settings, " +
          std::to_string(kCompares) +
          " comparisons: pooled ratio over N ≥ 64 significant",
      std::to_string(threeFound) + " of " + std::to_string(kCompares), "", "",
      "≥ 2 of 3", threeFound >= 2 ? "met" : "**missed**");
  row("heap sort with a little more work (its time ratio at N = 65536: " +
          bench::spreadText(bench::spreadOf(threeRatio), "%.3f") +
          "×), default settings, " + std::to_string(kCompares) +
          " comparisons: sizes N ≥ 4096 significant",
      bench::spreadText(bench::spreadOf(three4096), "%.0f") + " of 9", "", "",
      "≥ 5 of 9", bench::verdict(bench::spreadOf(three4096), 5, false));

  // The five examples with default settings.
  std::vector<std::string> programs;
  for (const std::string& example : examples) {
    programs.push_back((build / ("sortbench-" + example)).string());
  }
  std::vector<double> seconds;
  std::vector<double> ownCost;
  std::string unstable;
  std::string twoStates;
  bool fewUnstable = true;
  for (int c = 0; c < kCompares; ++c) {
    const Compared compared = compare(tool, programs, scratch);
    seconds.push_back(compared.seconds);
    constexpr size_t kUnstable = 19;
    constexpr size_t kTwoStates = 23;
    const auto marked = [&](size_t column) {
      return std::count_if(compared.rows.begin(), compared.rows.end(),
                           [&](const std::vector<std::string>& cells) {
                             return cells.size() > column &&
                                    cells[column] == "yes";
                           });
    };
    const std::string of = std::to_string(compared.rows.size());
    fewUnstable =
        fewUnstable && marked(kUnstable) * 10 <
                           static_cast<std::ptrdiff_t>(compared.rows.size());
    unstable += (c == 0 ? "" : ", ") + std::to_string(marked(kUnstable));
    twoStates += (c == 0 ? "" : ", ") + std::to_string(marked(kTwoStates));
    if (c == kCompares - 1) {
      unstable += " of " + of;
      twoStates += " of " + of;
    }
    int runs = 0;
    double runSeconds = 0;
    double took = 0;
    if (std::sscanf(compared.lastLine.c_str(),
                    "%d runs took %lf s of the %lf s", &runs, &runSeconds,
                    &took) == 3) {
      ownCost.push_back(compared.seconds / runSeconds);
    }
  }
  // The same comparisons again, the verdicts and counted runs kept from
  // the first of them.
  const std::string kept = (scratch.path() / "kept").string();
  compare(tool, programs, scratch, kept);
  std::vector<double> keptSeconds;
  for (int c = 0; c < kCompares; ++c) {
    keptSeconds.push_back(compare(tool, programs, scratch, kept).seconds);
  }
  const bench::Spread wall = bench::spreadOf(seconds);
  row("sortbench-compare on the " + std::to_string(examples.size()) +
          " examples with default settings (" + std::to_string(kCompares) +
          " comparisons): wall time",
      bench::spreadText(wall, "%.1f") + " s", "", "", "≤ 45 s",
      bench::verdict(wall, kCompareSecondsGoal));
  const bench::Spread keptWall = bench::spreadOf(keptSeconds);
  row("the same, each a second comparison whose counted runs and verdicts "
      "were kept (" +
          std::to_string(kCompares) + " comparisons): wall time",
      bench::spreadText(keptWall, "%.1f") + " s", "", "", "≤ 30 s",
      bench::verdict(keptWall, kKeptSecondsGoal));
  row("the same comparisons: cells marked unstable (samples spread within "
      "processes) and cells marked two states (rounds that disagree beyond "
      "that spread), per comparison",
      unstable + " unstable; " + twoStates + " two states", "", "",
      "unstable < 1 in 10", fewUnstable ? "met" : "**missed**");
  if (!ownCost.empty()) {
    row("sortbench-compare's wall time against the wall times of the runs "
        "it made (its untimed runs overlap)",
        bench::spreadText(bench::spreadOf(ownCost), "%.3f") + "×", "", "",
        "≤ 1.05×", bench::verdict(bench::spreadOf(ownCost), 1.05));
  }

  // What the twins cost against hand-written copies, and what counting
  // costs, at the largest size, measured the same way.
  constexpr int64_t kLargest = int64_t{1} << 20;
  for (const std::string& example : examples) {
    std::vector<double> twinRatio;
    std::vector<double> countedRatio;
    std::vector<double> twin;
    for (int round = 0; round < kRounds; ++round) {
      const double t = twinSeconds(twinOf(build, example), kLargest, scratch);
      const double copy = twinSeconds(
          twinOf(build / "bench" / "copies", example), kLargest, scratch);
      const double counted = twinSeconds(
          (build / "bench" / "counted" / ("sortbench-" + example)).string(),
          kLargest, scratch);
      twin.push_back(t * 1e3);
      twinRatio.push_back(t / copy);
      countedRatio.push_back(counted / t);
    }
    const bench::Spread ratio = bench::spreadOf(twinRatio);
    row(example +
            " at N = 2^20: timing twin against a hand-written uncounted "
            "copy of the sort, both timed by the twin's engine (" +
            std::to_string(kRounds) + " rounds)",
        bench::spreadText(bench::spreadOf(twin), "%.1f") + " ms", "",
        bench::spreadText(ratio, "%.3f") + "× (twin / copy)", "≤ 1.02×",
        bench::verdict(ratio, kTwinGoal));
    row(example +
            " at N = 2^20: what counting costs: the counted body "
            "against its timing twin, both timed by the twin's engine",
        "", "", bench::spreadText(bench::spreadOf(countedRatio), "%.3f") + "×",
        "", "");
  }
  return 0;
}
