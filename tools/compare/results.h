// The results of a comparison, program by program and size by size: the
// counts of the counted runs, the times of the timing twins, the checks and
// the verdict, and the comparison of each program's times with the first's.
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

  // Whether any run reached this size.
  bool reached() const { return counts.has_value() || !times.empty(); }
};

struct ProgramResult {
  Program program;
  std::array<SizeResult, sweep::kPasses> sizes;
  int timingRuns = 0;
  int countedRuns = 0;
  std::vector<std::string> endings;  // how runs ended that did not finish
  std::string verdictNote;           // what became of the verdict run
  std::string notReached;  // the cell of a size no run reached, and why

  // Whether any run reached any size.
  bool reachedAny() const;
};

// Adds the run's passes to the program's sizes, as a counted run's counts
// and checks, or as a timing run's times.
void addCountedRun(ProgramResult& result, const tools::Run& run);
void addTimingRun(ProgramResult& result, const tools::Run& run);

// Adds the verdict program's output: the verdict of each size it reached,
// and its last line as the note. A line that is not a verdict's leaves the
// verdict unused, and the note says which line it was.
void addVerdict(ProgramResult& result, const std::string& output);

// The cell of the checks column: the console report's checks, and the
// verdict's rules that failed at that size ("unsorted verdict:order").
std::string checksText(const SizeResult& size);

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

}  // namespace compare
