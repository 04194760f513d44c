// The runs of a comparison: each program's timing twin and counted
// program in interleaved rounds whose order rotates, then each verdict
// once, every run in a folder of its own.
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

// Runs the programs as options say, in new folders of work. When
// interrupted, returns what was done so far, with interrupted set. Fails
// with kBadUsage when a program does not write a sortbench sweep.
tools::Expected<Comparison, tools::Failure> runRounds(
    const std::vector<Program>& programs, const Options& options,
    tools::TempFolder& work);

}  // namespace compare
