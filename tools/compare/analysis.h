// What the samples of a comparison say: per program and size the time per
// sort with its interval and whether it is stable, and per program beside
// the first the ratio of their times from the paired rounds, its interval
// and its test, corrected for every test of the table.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "results.h"
#include "sweep_format.h"

namespace compare {

// The level of the intervals, and of the table's tests together.
inline constexpr double kConfidence = 0.95;
inline constexpr double kAlpha = 0.05;

// The time per sort of one program at one size.
struct TimeSummary {
  double median = 0;  // of every sample of every round
  double low = 0;     // the 95% interval of that median
  double high = 0;
  double fastest = 0;  // the fastest and slowest round's median
  double slowest = 0;
  double spread = 0;      // relative median absolute deviation of the samples
  bool unstable = false;  // spread above tools::kUnstableMad
  int samples = 0;
  int rounds = 0;
};

// A program's time against the first program's at one size, from the
// rounds that measured both: the ratio of their round medians, paired
// round by round.
struct RatioSummary {
  double ratio = 1;  // the Hodges-Lehmann estimate, as a ratio
  double low = 1;    // its interval
  double high = 1;
  double coverage = 0;  // of the interval, when the rounds cannot reach 95%
  double p = 1;         // the two-sided signed-rank test of the log ratios
  double adjusted = 1;  // p after Holm's correction over the whole table
  int pairs = 0;

  bool significant() const { return adjusted <= kAlpha; }
};

struct SizeAnalysis {
  std::optional<TimeSummary> time;
  // For the first program 1 (and no test) where it has a time.
  std::optional<RatioSummary> ratio;
};

using ProgramAnalysis = std::array<SizeAnalysis, sweep::kPasses>;

// The analysis of every program and size, the tests corrected together.
std::vector<ProgramAnalysis> analyse(const std::vector<ProgramResult>& results);

// The tests a table of this many programs holds: one per size for each
// program beside the first.
int testsOfTable(size_t programs);

// The fewest rounds with which a test of such a table can be significant
// after the correction, whatever the data.
int roundsNeeded(size_t programs);

}  // namespace compare
