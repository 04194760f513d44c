// The lines of a timing twin on its standard output, stated once: the twin
// writes them, sortbench-compare reads them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol {

// What a timing twin measures, on its standard output: a first line with
// the clock's resolution, a second with the seed its inputs were drawn
// from (the one given with --seed, or the one it picked), then, as each
// size is done, a line with the batch (sorts timed together), the inputs
// (the different ones its sorts got) and the seconds per sort of each
// sample; or, when a result was not its input in order, that the size
// ended there, with no time:
//   "sortbench timing: resolution 2.5e-08 s"
//   "sortbench timing: seed 12345678901234567890"
//   "N = 64: batch 512, inputs 15360, seconds per sort 1.2e-07 1.21e-07 ..."
//   "N = 8: wrong result (not in order)"      (or "(values changed)")
// or, when a batch's time was shorter than the body's process ran over it
// (a body that forged the clock), that the size ended there:
//   "N = 64: timing: forged"
// Under --instructions, meant to run whole under valgrind's cachegrind, it
// writes the seed line, then makes, per size, <sorts> sorts, each of an
// input no earlier sort saw (or, with --sorts=none, as many calls of an
// empty sort on the same inputs, the run whose count is subtracted), and
// says so (or that a result was wrong):
//   "N = 64: instructions of 256 sorts"
// Under --explain, it runs itself that way twice per size under
// cachegrind with its cache and branch simulation, and writes the seed
// line, the caches that cachegrind simulated (its own words, from its
// output), then per size what one element of the sort costs, the body's
// run less the empty one over the sorts and N (or that a result was
// wrong), each figure to four significant digits:
//   "sortbench timing: simulated caches I1 32768 B, 64 B, 8-way; ..."
//   "N = 64: per element 52.1 instructions, 9.84 branches, 2.31
//    mispredicted, 0.25 D1 misses, 0 LL misses"      (on one line)
inline constexpr std::string_view kTimingStart =
    "sortbench timing: resolution ";
inline constexpr std::string_view kTwinSeedStart = "sortbench timing: seed ";
inline constexpr std::string_view kCachesStart =
    "sortbench timing: simulated caches ";

// What a twin says on its standard error when its body's runner runs
// without its sandbox.
inline constexpr std::string_view kTwinNoSandboxLine =
    "no sandbox (--no-sandbox): the body ran where it could reach the "
    "twin's files and processes";

// The size's wrong, and the text of its line, when a time was forged.
inline constexpr std::string_view kForged = "timing: forged";

struct SizeTiming {
  int64_t N = 0;
  int64_t batch = 0;
  int64_t inputs = 0;
  std::vector<double> seconds;  // per sort, one per sample
  std::string wrong;            // what was wrong with a result, or ""
                                // (kForged: a forged time)
};

// What one element of a sort costs under cachegrind's simulation: the
// body's run less the run of empty sorts, over the sorts and N; below zero
// where the empty run counted more.
struct Explained {
  int64_t N = 0;
  double instructions = 0;
  double branches = 0;      // conditional and indirect
  double mispredicted = 0;  // of those
  double firstLevel = 0;    // first-level data misses, reads and writes
  double lastLevel = 0;     // last-level misses, instructions and data
  bool operator==(const Explained&) const = default;
};

std::string timingHeader(double resolutionSeconds);
std::string timingLine(const SizeTiming& timing);
std::string wrongResultLine(int64_t N, std::string_view what);
std::string instructionsLine(int64_t N, int64_t sorts);
std::string twinSeedLine(uint64_t seed);
std::string explainLine(const Explained& explained);
std::string cachesLine(std::string_view caches);

// Reads the clock resolution of a timing header; none when line is not one.
std::optional<double> readTimingHeader(std::string_view line);
// Reads the seed of a seed line; none when line is not one.
std::optional<uint64_t> readTwinSeedLine(std::string_view line);
// Reads a size's timing line, or its wrong result's; none when line is
// neither.
std::optional<SizeTiming> readTimingLine(std::string_view line);
// Reads a size's instructions line: N and the sorts counted.
std::optional<std::pair<int64_t, int64_t>> readInstructionsLine(
    std::string_view line);

// Reads a size's explain line; none when line is not one.
std::optional<Explained> readExplainLine(std::string_view line);
// Reads the caches of a caches line; none when line is not one.
std::optional<std::string> readCachesLine(std::string_view line);

}  // namespace protocol
