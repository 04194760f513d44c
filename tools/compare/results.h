// The results of a comparison, program by program and size by size: the
// counts of the counted run, the samples of the timing twin round by round,
// the instructions per sort, the checks and the verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_data.h"
#include "sweep_format.h"
#include "twin_lines.h"
#include "verdict_lines.h"

namespace compare {

// A program to compare, as found on the command line and beside it.
struct Program {
  std::string label;    // its name in the tables (labelPrograms)
  std::string given;    // as the command line names it
  std::string path;     // the counted program, found
  std::string twin;     // its timing twin
  std::string verdict;  // its verdict program, or "" when there is none
  std::string body;     // the sort body that its --version names
};

// What is known of one program at one size.
struct SizeResult {
  int64_t N = 0;
  struct Counts {
    int64_t compares = 0;
    int64_t swaps = 0;
    int64_t copies = 0;
    bool operator==(const Counts&) const = default;
  };
  std::optional<Counts> counts;        // from the counted run
  bool countsDiffer = false;           // the verdict counted otherwise
  std::string checks;                  // "ok", "unsorted", ..., or ""
  std::optional<std::string> verdict;  // "" when it passed, else the rules
  bool verdictMissed = false;          // the verdict ran, but not at this size
  bool reference = false;      // the body's moves are not counted, by its word
  bool nonComparison = false;  // it compares nothing, by its word
  // The timing twin's seconds per sort, a group of samples per round; none
  // for a round whose process did not reach this size.
  std::vector<std::optional<std::vector<double>>> rounds;
  // What a timing twin found wrong with a result at this size ("not in
  // order"), or "": then no round's time is kept, as no sort happened.
  std::string wrong;
  int64_t batch = 0;  // sorts timed together, in the last round measured
  // Per sort, under cachegrind: the body's run less the run of empty
  // sorts, below zero where the empty run counted more.
  std::optional<double> instructions;
  // Per element, under cachegrind's cache and branch simulation (--explain),
  // the same difference.
  std::optional<protocol::Explained> explained;

  // The rounds that measured this size.
  std::vector<std::vector<double>> measured() const;
  // Whether any run reached this size.
  bool reached() const;
};

struct ProgramResult {
  Program program;
  std::vector<SizeResult> sizes;  // one per size of the comparison
  int timingRuns = 0;             // rounds, each a process of the twin per size
  int countedRuns = 0;
  // Interrupted before its counted run and its verdict ended: nothing of
  // it was checked.
  bool unchecked = false;
  std::vector<std::string> endings;  // how runs ended that did not finish
  std::string verdictNote;           // what became of the verdict run
  // The rules the verdict found broken beside the input's own sizes (the
  // small arrays, the certification set, other inputs and sizes) and
  // where: "order (exhaustive arrays, sorted)"; "" when none.
  std::string brokenElsewhere;
  bool reference = false;        // the verdict passed it as a reference sort
  bool nonComparison = false;    // and as a sort that compares nothing
  std::string instructionsNote;  // what became of the count, if asked
  // The caches that cachegrind simulated for explained sizes, "" for none:
  // "I1 32 KiB (64 B lines, 8-way), D1 ..." (tools::cachesText).
  std::string simulatedCaches;
  std::string notReached;  // the cell of a size no run reached, and why
  // What kind of sort the verdict found the body to be, in the order of
  // protocol::kDatasheetFields; empty when its verdict did not pass, was
  // not used or did not say.
  std::vector<protocol::DatasheetField> datasheet;

  // Whether any run reached any size.
  bool reachedAny() const;
};

// The results of every program on one input, at the comparison's sizes.
struct InputResults {
  std::string input;
  std::vector<int64_t> sizes;
  std::vector<ProgramResult> results;
};

// A program's result with a SizeResult for each of sizes.
ProgramResult resultAt(const Program& program,
                       const std::vector<int64_t>& sizes);

// Whether the sizes are the sweep's first ones, 2, 4, ..., so that a
// counted run of them sorts the same data as the verdict's sweep.
bool sweepData(const std::vector<int64_t>& sizes);

// Adds a counted run's counts and checks to the program's sizes.
void addCountedRun(ProgramResult& result, const tools::Run& run);

// Adds a timing twin's line of one size as the samples of round round, or
// its wrong result.
void addTimingRun(ProgramResult& result, int round,
                  const protocol::SizeTiming& timing);

// Adds the verdict program's output: the verdict of each size it reached
// on the input, what it found broken elsewhere, and its last line as the
// note. A line that is not a verdict's leaves the verdict unused, and the
// note says which line it was. Its counts are held against the counted
// run's only where both sorted the sweep's own data (sameData).
void addVerdict(ProgramResult& result, const std::string& output,
                std::string_view input = tools::kSweepInput,
                bool sameData = true);

// A field of the program's datasheet ("stable"), or "" when it has none.
std::string datasheetValue(const ProgramResult& result, std::string_view field);

// Why a program has no datasheet: "no verdict", "its verdict failed", ...;
// "" when it has one.
std::string noDatasheetReason(const ProgramResult& result);

// The datasheet in short, after the program's label: "stable: no, in
// place: yes (heap none), adaptive: sorted 1.03×, worst input found:
// sorted, compares ~ N log N"; "datasheet not known (<why>)" without one.
std::string datasheetSummary(const ProgramResult& result);

// The cell of the checks column: the console report's checks, and the
// verdict's rules that failed at that size ("unsorted verdict:order"), or
// "verdict:not reached" where the verdict skipped or never came to it;
// "reference" after them for a reference sort, whose moves are not
// counted, and "non-comparison" for a sort that compares nothing.
std::string checksText(const SizeResult& size);

// The cell of instructions per sort: "1234", or "below the empty sort's
// cost (by 12 per sort)" for a count below zero, never shown as 0.
std::string instructionsText(double perSort);

// The cell of a figure per element: three significant digits, never an
// exponent ("432", "0.0626", "0.0000019").
std::string perElementText(double value);

// Why a program whose time is ratio times another's is faster (ratio < 1)
// or slower: the one or two figures per element that differ most, by at
// least kExplainingRatio, in the direction of ratio ("0.5 vs 7.8
// first-level data misses per element"); "" when none does. A figure below
// kExplainingFloor in both explains nothing: a few dozen misses in a
// million elements are the program's start, not its sort.
inline constexpr double kExplainingRatio = 1.25;
inline constexpr double kExplainingFloor = 0.01;
std::string whyFaster(double ratio, const protocol::Explained& program,
                      const protocol::Explained& other);

}  // namespace compare
