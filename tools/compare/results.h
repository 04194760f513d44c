// The results of a comparison, program by program and size by size: the
// counts of the counted run, the samples of the timing twin round by round,
// the instructions per sort, the checks and the verdict.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol.h"
#include "run_data.h"
#include "sweep_format.h"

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
  bool reference = false;  // the body's moves are not counted, by its word
  // The timing twin's seconds per sort, a group of samples per round; none
  // for a round whose process did not reach this size.
  std::vector<std::optional<std::vector<double>>> rounds;
  int64_t batch = 0;  // sorts timed together, in the last round measured
  std::optional<double> instructions;  // per sort, under callgrind

  // The rounds that measured this size.
  std::vector<std::vector<double>> measured() const;
  // Whether any run reached this size.
  bool reached() const;
};

struct ProgramResult {
  Program program;
  std::array<SizeResult, sweep::kPasses> sizes;
  int timingRuns = 0;  // rounds, each a process of the twin per size
  int countedRuns = 0;
  std::vector<std::string> endings;  // how runs ended that did not finish
  std::string verdictNote;           // what became of the verdict run
  bool reference = false;        // the verdict passed it as a reference sort
  std::string instructionsNote;  // what became of the count, if asked
  std::string notReached;        // the cell of a size no run reached, and why

  // Whether any run reached any size.
  bool reachedAny() const;
};

// The results of every program on one input.
struct InputResults {
  std::string input;
  std::vector<ProgramResult> results;
};

// Adds a counted run's counts and checks to the program's sizes.
void addCountedRun(ProgramResult& result, const tools::Run& run);

// Adds a timing twin's line of one size as the samples of round round.
void addTimingRun(ProgramResult& result, int round,
                  const protocol::SizeTiming& timing);

// Adds the verdict program's output: the verdict of each size it reached
// on the input, and its last line as the note. A line that is not a
// verdict's leaves the verdict unused, and the note says which line it was.
void addVerdict(ProgramResult& result, const std::string& output,
                std::string_view input = tools::kSweepInput);

// The cell of the checks column: the console report's checks, and the
// verdict's rules that failed at that size ("unsorted verdict:order"), or
// "verdict:not reached" where the verdict skipped or never came to it;
// "reference" after them for a reference sort, whose moves are not
// counted.
std::string checksText(const SizeResult& size);

}  // namespace compare
