#include "analysis.h"

#include <cmath>

#include "statistics.h"

namespace compare {

namespace {

// The bootstrap of a median: resamples, and a seed of its own per size, so
// that an interval is the same in every run of the same samples.
constexpr int kResamples = 2000;
constexpr uint64_t kSeed = 0x736f7274696d65;  // "sortime"

std::optional<TimeSummary> timeOf(const SizeResult& size, int k) {
  const std::vector<std::vector<double>> rounds = size.measured();
  if (rounds.empty()) return std::nullopt;
  std::vector<double> all;
  TimeSummary time;
  for (size_t r = 0; r < rounds.size(); ++r) {
    all.insert(all.end(), rounds[r].begin(), rounds[r].end());
    const double roundMedian = tools::median(rounds[r]);
    time.fastest = r == 0 ? roundMedian : std::min(time.fastest, roundMedian);
    time.slowest = r == 0 ? roundMedian : std::max(time.slowest, roundMedian);
  }
  time.median = tools::median(all);
  const tools::Interval interval = tools::bootstrapMedianInterval(
      rounds, kConfidence, kSeed + static_cast<uint64_t>(k), kResamples);
  time.low = interval.low;
  time.high = interval.high;
  time.spread = tools::relativeMad(all);
  time.unstable = time.spread > tools::kUnstableMad;
  time.samples = static_cast<int>(all.size());
  time.rounds = static_cast<int>(rounds.size());
  return time;
}

// The log ratios of the rounds that measured both sizes.
std::vector<double> logRatios(const SizeResult& program,
                              const SizeResult& first) {
  std::vector<double> logs;
  for (size_t r = 0; r < program.rounds.size() && r < first.rounds.size();
       ++r) {
    if (!program.rounds[r] || !first.rounds[r]) continue;
    const double ours = tools::median(*program.rounds[r]);
    const double theirs = tools::median(*first.rounds[r]);
    if (ours > 0 && theirs > 0) logs.push_back(std::log(ours / theirs));
  }
  return logs;
}

}  // namespace

int testsOfTable(size_t programs) {
  return programs < 2 ? 0 : static_cast<int>(programs - 1) * sweep::kPasses;
}

int roundsNeeded(size_t programs) {
  const int tests = testsOfTable(programs);
  if (tests == 0) return 1;
  return static_cast<int>(tools::pairsNeeded(kAlpha / tests));
}

std::vector<ProgramAnalysis> analyse(
    const std::vector<ProgramResult>& results) {
  std::vector<ProgramAnalysis> analysis(results.size());
  std::vector<double> pValues;
  std::vector<RatioSummary*> tests;
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < static_cast<size_t>(sweep::kPasses); ++k) {
      SizeAnalysis& size = analysis[p][k];
      size.time = timeOf(results[p].sizes[k], static_cast<int>(k));
      if (p == 0) {
        // The first program against itself: 1, never a test.
        if (size.time) size.ratio = RatioSummary{};
        continue;
      }
      const std::vector<double> logs =
          logRatios(results[p].sizes[k], results[0].sizes[k]);
      if (logs.empty()) continue;
      const tools::HodgesLehmann estimate =
          tools::hodgesLehmann(logs, kConfidence);
      RatioSummary ratio;
      ratio.ratio = std::exp(estimate.estimate);
      ratio.low = std::exp(estimate.low);
      ratio.high = std::exp(estimate.high);
      ratio.coverage = estimate.coverage;
      ratio.p = tools::signedRank(logs).p;
      ratio.pairs = static_cast<int>(logs.size());
      size.ratio = ratio;
    }
  }
  // Every test of the table counts, also those whose sizes some program did
  // not reach: Holm's correction is over the table as it was asked for.
  for (size_t p = 1; p < results.size(); ++p) {
    for (SizeAnalysis& size : analysis[p]) {
      if (size.ratio) {
        pValues.push_back(size.ratio->p);
        tests.push_back(&*size.ratio);
      }
    }
  }
  const size_t unmeasured =
      static_cast<size_t>(testsOfTable(results.size())) - pValues.size();
  pValues.insert(pValues.end(), unmeasured, 1.0);
  const std::vector<double> adjusted = tools::holm(pValues);
  for (size_t t = 0; t < tests.size(); ++t) tests[t]->adjusted = adjusted[t];
  return analysis;
}

}  // namespace compare
