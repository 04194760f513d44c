// The runs of a comparison: each program's timing twin and counted
// program in interleaved rounds whose order rotates and turns round, then
// each verdict once, every run in a folder of its own.
#pragma once

#include <optional>
#include <vector>

#include "expected.h"
#include "files.h"
#include "options.h"
#include "results.h"
#include "tool.h"

namespace compare {

struct Comparison {
  std::vector<InputResults> inputs;  // in the order asked for
  int runs = 0;                      // the runs made
  double runSeconds = 0;             // their wall time in all
  int kept = 0;  // counted runs and verdicts kept from an earlier comparison
  // Of a comparison interrupted (Ctrl-C): the timing rounds that had
  // finished, over every input, of those planned. Its results hold those
  // rounds alone (the unfinished one is dropped), and no counted run or
  // verdict unless all of them had ended.
  struct Interruption {
    int finished = 0;
    int planned = 0;
  };
  std::optional<Interruption> interrupted;
};

// The index of the program that runs i-th of programs at pass `pass` of
// the rounds (round r, size k: pass r + k). The order rotates from pass to
// pass and turns round every programs passes, so that in any 2 * programs
// passes in a row each program runs in each place twice and just before
// each other as often as just after it: a process runs a little faster or
// slower after another one, and plain rotation would run the second
// program right after the first at most passes. Assumes programs >= 1,
// pass >= 0 and 0 <= i < programs.
int runOrder(int programs, int pass, int i);

// Runs the programs as options say, in new folders of work. When
// interrupted, returns what was done so far, with interrupted set. Fails
// with kBadUsage when a program does not write a sortbench sweep.
tools::Expected<Comparison, tools::Failure> runRounds(
    const std::vector<Program>& programs, const Options& options,
    tools::TempFolder& work);

}  // namespace compare
