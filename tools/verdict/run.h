// The verdict's run: the order of its checks (the certification set, every
// named input up to a size, the probe under the adversary, the sweep's own
// data), what each size's sort broke, the sizes skipped for the time limit
// and the last line.
#pragma once

#include <cstdint>
#include <optional>

#include "inputs.h"
#include "sweep_format.h"

namespace verdict {

inline constexpr double kDefaultTimeLimit = 600;

struct Settings {
  double timeLimit = kDefaultTimeLimit;
  int64_t maxN = sweep::sizeOfPass(sweep::kPasses - 1);
  bool failFast = false;
  std::optional<inputs::Pattern> only;           // --input
  std::optional<inputs::CertificationCase> one;  // --case
  // Seconds per counted operation: when above 0, a sort takes that many
  // times its compares, swaps and copies, not what the clock says, so
  // that which sizes fit in the time limit follows from the counts alone
  // (the tests' clock, SORTBENCH_VERDICT_WORK_CLOCK); 0 for the real clock.
  double workClock = 0;
};

// Runs every check the settings ask for, saying a line per size and the
// last line; returns the exit status: 0 when the body passed (also up to
// a size), 1 when it failed.
int runVerdict(const Settings& settings);

}  // namespace verdict
