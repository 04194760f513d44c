// The verdict's run: the order of its checks (the exhaustive families, the
// certification set, every named input at every size that breaks sorts,
// the probe under the adversary, the sweep's own data and random data at
// the other sizes), each sort made by the body in its supervised child
// process and judged here, the sizes skipped for the time limit, and the
// last line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inputs.h"
#include "supervisor.h"
#include "sweep_format.h"

namespace verdict {

inline constexpr double kDefaultTimeLimit = 600;
// The largest size --max-n takes, and its default: the largest that the
// counted program and its twin take (sortbench --sizes), which random is
// sorted at once, after the sweep's own sizes.
inline constexpr int64_t kLargestSize = sweep::kLargestSize;
// The largest size --sizes takes.
inline constexpr int64_t kLargestAddedSize = int64_t{1} << 24;

struct Settings {
  double timeLimit = kDefaultTimeLimit;
  int64_t maxN = kLargestSize;
  bool failFast = false;
  // Exit with 1 also when the time limit left nothing checked (the check
  // preset's tests).
  bool failIfNothingChecked = false;
  std::optional<inputs::Pattern> only;           // --input
  std::optional<inputs::CertificationCase> one;  // --case, a certification one
  std::optional<std::vector<int32_t>> values;    // --case "values ..."
  std::vector<int64_t> sizes;                    // --sizes, added
  // The seed of the run's arrays (--seed, or the operating system's), and
  // the sizes drawn from it, added to the fixed ones.
  uint64_t seed = 0;
  std::vector<int64_t> drawn;
  // Seconds per counted operation: when above 0, a sort takes that many
  // times its compares, swaps and copies, not what the clock says, so
  // that which sizes fit in the time limit follows from the counts alone
  // (the tests' clock, SORTBENCH_VERDICT_WORK_CLOCK); 0 for the real clock.
  double workClock = 0;
  // How the verdict program was started, for the lines that say how to
  // sort a failure again: "build/verdict/sortbench-quick".
  std::string invocation = "verdict";
  // The body's runner, and whether it runs in its sandbox (--no-sandbox).
  std::string runner;
  bool sandbox = true;
  // The counted program of the same body, whose sweep's counts must be
  // the runner's on the same data; "" for none (a verdict built alone).
  std::string counted;
  // The limits of every sandbox the body runs in (--memory-limit,
  // --process-limit, --cpu-limit, --file-size-limit), 0 for none: the
  // runner's, the cross-check's and the trace's.
  tools::SandboxLimits limits = defaultLimits();
};

// Runs every check the settings ask for, saying a line per size and the
// last line; returns the exit status: 0 when the body passed (also up to
// a size), 1 when it failed.
int runVerdict(const Settings& settings);

}  // namespace verdict
