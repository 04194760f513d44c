// What the samples of a comparison say: per program and size the time per
// sort with its interval and its marks (unstable, two states), and per
// program beside the first the ratio of their times from the paired
// rounds, its interval and its test, corrected for every test of the table.
#pragma once

#include <optional>
#include <vector>

#include "results.h"

namespace compare {

// The level of the intervals, and of the table's tests together.
inline constexpr double kConfidence = 0.95;
inline constexpr double kAlpha = 0.05;

// A time whose samples spread more than this within their processes (the
// median over the processes of their samples' median absolute deviation
// over the median) is unstable: the measurement itself was not steady.
inline constexpr double kUnstableSpread = 0.05;

// Rounds that fall into two groups far apart: the processes ran in one of
// two states (a frequency, a placement), not around one time.
struct TwoStates {
  double fast = 0;  // the median of the faster group's round medians
  double slow = 0;
  int fastRounds = 0;
  int slowRounds = 0;
};

// The time per sort of one program at one size.
struct TimeSummary {
  double median = 0;  // of every sample of every round
  double low = 0;     // the 95% interval of that median
  double high = 0;
  double fastest = 0;  // the fastest and slowest round's median
  double slowest = 0;
  double spread = 0;      // within the processes, as kUnstableSpread has it
  bool unstable = false;  // spread above kUnstableSpread
  std::optional<TwoStates> states;
  int samples = 0;
  int rounds = 0;
};

// The two groups of round medians (seconds), when there are two: the
// largest gap between consecutive medians, with at least two rounds and a
// fifth of them on each side, wider than the whole range of either side,
// 15% at the least, and four times the spread within the processes.
std::optional<TwoStates> twoStates(const std::vector<double>& roundMedians,
                                   double spread);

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

// The ratio of one size's times to another's from the rounds that measured
// both (its p not adjusted); none without such a round.
std::optional<RatioSummary> pairedRatio(const SizeResult& program,
                                        const SizeResult& other);

// A program's time against the first program's over a stretch of sizes,
// pooled: the geometric mean of the sizes' paired ratios, a bootstrap
// interval of it over the rounds, and one test of the rounds' mean log
// ratio over those sizes, far stronger than the sizes' tests one by one.
struct PooledRatio {
  double ratio = 1;  // the geometric mean of the sizes' ratios
  double low = 1;    // its 95% percentile interval, rounds resampled
  double high = 1;
  double p = 1;         // the two-sided t test of the rounds' mean logs
  double adjusted = 1;  // p after Holm's correction over the pairs
  int rounds = 0;       // that measured every size pooled, both programs
  size_t first = 0;     // the indexes of the first and last size pooled
  size_t last = 0;

  bool significant() const { return adjusted <= kAlpha; }
};

// The pair's pooled ratio over the sizes of indexes first..last (inclusive)
// that both programs reached, from the rounds that measured each of them
// for both (its p not adjusted); none without such a size and round. The
// interval is the same in every run of the same rounds.
std::optional<PooledRatio> pooledRatio(const ProgramResult& program,
                                       const ProgramResult& other, size_t first,
                                       size_t last);

// The pair's pooled ratio speaks of the sizes from this one up, where a
// sort takes long enough to be timed well (of every size when none is as
// large).
inline constexpr int64_t kPooledFrom = 64;

// Each program against the first, pooled over the sizes from kPooledFrom
// up, the tests corrected over the pairs alone; none for the first.
std::vector<std::optional<PooledRatio>> pooledAgainstFirst(
    const std::vector<ProgramResult>& results);

// A round's mean log ratio over the pooled sizes averages many sizes' noise,
// near enough to normal for a t test, which, unlike a signed-rank test, can
// be significant with few rounds. Its spread is known poorly from fewer
// than this many.
inline constexpr int kFewestPooledRounds = 5;

// The fewest rounds a pooled test of this many programs is made with.
int roundsNeededPooled(size_t programs);

struct SizeAnalysis {
  std::optional<TimeSummary> time;
  // For the first program 1 (and no test) where it has a time.
  std::optional<RatioSummary> ratio;
};

// One per size of the comparison.
using ProgramAnalysis = std::vector<SizeAnalysis>;

// The analysis of every program and size, the tests corrected together.
std::vector<ProgramAnalysis> analyse(const std::vector<ProgramResult>& results);

// One input's results with their analysis, which every output of the
// comparison reads.
struct AnalysedInput {
  const InputResults* input = nullptr;
  std::vector<ProgramAnalysis> analysis;  // one per program of input
};

// The analysis of each input, in order; it points into inputs, which must
// outlive it.
std::vector<AnalysedInput> analyseInputs(
    const std::vector<InputResults>& inputs);

// The tests a table of this many programs and sizes holds: one per size
// for each program beside the first.
int testsOfTable(size_t programs, size_t sizes);

// The fewest rounds with which a test of such a table can be significant
// after the correction, whatever the data.
int roundsNeeded(size_t programs, size_t sizes);

}  // namespace compare
