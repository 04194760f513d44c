// The cross-check of the verdict's counts against the counted program's:
// the counted program of the same body sorts the sweep's own data at a few
// sizes (its --sizes, from 2 on, in a sandbox as the runner's, in a
// writable folder of its own), and what its data.csv counts there must be
// what the runner counted on the same data. A body that is not
// deterministic, or that tells the counted program from the runner and
// sorts otherwise in one of them, fails here.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "expected.h"
#include "sandbox_limits.h"

namespace verdict {

// The counts of the sweep's own data at one size: compares, swaps, copies.
struct SweepCounts {
  int64_t N = 0;
  std::array<int64_t, 3> counts{};
};

// The sweep's sizes the cross-check sorts at most (2 to this).
inline constexpr int64_t kLargestCrossChecked = int64_t{1} << 16;
// The share of the time left that the sweep's sorts may take, by the
// runner's times of them.
inline constexpr double kCrossCheckShare = 0.1;

// The counted program of the verdict program at verdict, of the same file
// name: in the folder above the verdict's (a build folder's
// <folder>/verdict/<name>), or in <prefix>/bin when the verdict is
// installed below <prefix>/libexec/sortbench; none when neither is there.
std::optional<std::filesystem::path> countedProgramOf(
    const std::filesystem::path& verdict);

// How many of the sweep's first sizes the cross-check sorts: from the
// first on, while N is at most kLargestCrossChecked and the runner's
// seconds of them, summed, stay within kCrossCheckShare of timeLeft.
size_t crossCheckedSizes(const std::vector<SweepCounts>& runner,
                         const std::vector<double>& seconds, double timeLeft);

// What the counted program's sweep counted: each size it sorted (the
// copies of that size alone), and how it ended where not with status 0.
struct SweepRun {
  std::vector<SweepCounts> counted;
  std::string ended;  // "exit status 1", "killed by SIGSEGV"; "" for 0
};

// Runs program with --sizes of the sizes in a sandbox as the runner's
// (without one where sandbox is false, as --no-sandbox runs the runner,
// and then without the process limit), under limits and a time limit of
// seconds, and reads its data.csv; why it could not be run, or did not
// end in time.
tools::Expected<SweepRun, std::string> sweepCounts(
    const std::filesystem::path& program, const std::vector<int64_t>& sizes,
    bool sandbox, const tools::SandboxLimits& limits, double seconds);

// The first size of runner where the sweep counted otherwise, or nothing,
// and the other sizes where it did too ("128, 256"); none where they agree
// at every size of runner.
struct CountsDiffer {
  SweepCounts runner;
  std::optional<std::array<int64_t, 3>> sweep;  // none: nothing counted
  std::string others;
};
std::optional<CountsDiffer> countsDiffer(const std::vector<SweepCounts>& runner,
                                         const std::vector<SweepCounts>& sweep);

}  // namespace verdict
