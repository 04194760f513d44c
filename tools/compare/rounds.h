// The runs of a comparison: each program's timing twin and counted
// program in interleaved rounds whose order rotates, then each verdict
// once, every run in a folder of its own.
#pragma once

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
};

// Runs the programs as options say, in new folders of work. Fails with
// kStopped when interrupted, and with kBadUsage when a program does not
// write a sortbench sweep.
tools::Expected<Comparison, tools::Failure> runRounds(
    const std::vector<Program>& programs, const Options& options,
    tools::TempFolder& work);

}  // namespace compare
