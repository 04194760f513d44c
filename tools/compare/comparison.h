// Several sorts compared size by size: the counts of their counted runs,
// the times of their timing twins, their checks and verdicts, and the
// tables, CSV and chart that show them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_data.h"
#include "sweep_format.h"

namespace compare {

// A program to compare, as found on the command line and beside it.
struct Program {
  std::string label;    // its name, with " (2)" etc. when given again
  std::string given;    // as the command line names it
  std::string path;     // the counted program, found
  std::string twin;     // its timing twin
  std::string verdict;  // its verdict program, or "" when there is none
  std::string body;     // the sort body that its --version names
};

// What is known of one program at one size.
struct SizeResult {
  struct Counts {
    int64_t compares = 0;
    int64_t swaps = 0;
    int64_t copies = 0;
    bool operator==(const Counts&) const = default;
  };
  std::optional<Counts> counts;        // from the counted runs
  bool countsDiffer = false;           // two counted runs disagreed
  std::string checks;                  // "ok", "unsorted", ..., or ""
  std::vector<double> times;           // seconds, one per timing run
  std::vector<double> countedTimes;    // seconds, one per counted run
  std::optional<std::string> verdict;  // "" when it passed, else the rules
};

struct ProgramResult {
  Program program;
  std::array<SizeResult, sweep::kPasses> sizes;
  int timingRuns = 0;
  int countedRuns = 0;
  std::vector<std::string> endings;  // how runs ended that did not finish
  std::string verdictNote;           // what became of the verdict run
  std::string notReached;  // the cell of a size no run reached, and why
};

// Adds the run's passes to the program's sizes, as a counted run's counts
// and checks, or as a timing run's times.
void addCountedRun(ProgramResult& result, const growth::Run& run);
void addTimingRun(ProgramResult& result, const growth::Run& run);

// Adds the verdict program's output: the verdict of each size it reached.
void addVerdict(ProgramResult& result, const std::string& output);

// The median of values, which must not be empty.
double median(std::vector<double> values);

// The comparison of each program's times with the first program's at one
// size: the ratio of the medians and the Mann-Whitney U test's p-value;
// none where either has no time.
struct Ratio {
  double ratio = 1;
  double p = 1;
  bool significant() const { return p < 0.05; }
};
std::optional<Ratio> ratioToFirst(const std::vector<ProgramResult>& results,
                                  size_t program, size_t size);

// The readable report: a markdown table per measure, one row per size and
// one column per program, then per program its growth fits and checks.
std::string markdownReport(const std::vector<ProgramResult>& results);

// One CSV row per program and size, under the header
// program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,
// time_max_s,counted_time_median_s,ratio_to_first,p_value,significant
std::string csvReport(const std::vector<ProgramResult>& results);

// The chart: compares per program and time medians with their min-max bars
// on log-log axes, and the time ratio to the first program against log N.
// Takes the output file as ARG1 and the data of chartData() as ARG2.
std::string chartScript(const std::vector<ProgramResult>& results);
std::string chartData(const std::vector<ProgramResult>& results);

}  // namespace compare
