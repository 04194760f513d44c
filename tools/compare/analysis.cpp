#include "analysis.h"

#include <algorithm>
#include <cmath>

#include "statistics.h"

namespace compare {

namespace {

// The bootstrap of a median: resamples, and a seed of its own per size, so
// that an interval is the same in every run of the same samples.
constexpr int kResamples = 2000;
constexpr uint64_t kSeed = 0x736f7274696d65;  // "sortime"

// The two states: each side holds at least this many rounds and this
// share of them; the gap is at least this ratio, and this many times the
// spread within the processes.
constexpr int kFewestInAState = 2;
constexpr double kShareOfAState = 0.2;
constexpr double kSmallestStep = 1.15;
constexpr double kStepOverSpread = 4;

std::optional<TimeSummary> timeOf(const SizeResult& size, int64_t N) {
  const std::vector<std::vector<double>> rounds = size.measured();
  if (rounds.empty()) return std::nullopt;
  std::vector<double> all;
  std::vector<double> medians;
  std::vector<double> spreads;
  for (const std::vector<double>& round : rounds) {
    all.insert(all.end(), round.begin(), round.end());
    medians.push_back(tools::median(round));
    spreads.push_back(tools::relativeMad(round));
  }
  TimeSummary time;
  time.fastest = *std::min_element(medians.begin(), medians.end());
  time.slowest = *std::max_element(medians.begin(), medians.end());
  time.median = tools::median(all);
  const tools::Interval interval = tools::bootstrapMedianInterval(
      rounds, kConfidence, kSeed + static_cast<uint64_t>(N), kResamples);
  time.low = interval.low;
  time.high = interval.high;
  time.spread = tools::median(spreads);
  time.unstable = time.spread > kUnstableSpread;
  time.states = twoStates(medians, time.spread);
  time.samples = static_cast<int>(all.size());
  time.rounds = static_cast<int>(rounds.size());
  return time;
}

// The log ratios of the rounds that measured both sizes.
std::vector<double> logRatios(const SizeResult& program,
                              const SizeResult& other) {
  std::vector<double> logs;
  for (size_t r = 0; r < program.rounds.size() && r < other.rounds.size();
       ++r) {
    if (!program.rounds[r] || !other.rounds[r]) continue;
    const double ours = tools::median(*program.rounds[r]);
    const double theirs = tools::median(*other.rounds[r]);
    if (ours > 0 && theirs > 0) logs.push_back(std::log(ours / theirs));
  }
  return logs;
}

}  // namespace

std::optional<TwoStates> twoStates(const std::vector<double>& roundMedians,
                                   double spread) {
  const auto rounds = static_cast<int>(roundMedians.size());
  const int fewest = std::max(
      kFewestInAState, static_cast<int>(std::ceil(
                           kShareOfAState * static_cast<double>(rounds))));
  if (rounds < 2 * fewest) return std::nullopt;
  std::vector<double> logs;
  for (const double m : roundMedians) {
    if (!(m > 0)) return std::nullopt;
    logs.push_back(std::log(m));
  }
  std::sort(logs.begin(), logs.end());
  const double least =
      std::max(std::log(kSmallestStep), std::log1p(kStepOverSpread * spread));
  std::optional<TwoStates> found;
  double widest = 0;
  for (int split = fewest; split <= rounds - fewest; ++split) {
    const auto j = static_cast<size_t>(split);
    const double gap = logs[j] - logs[j - 1];
    const double fastRange = logs[j - 1] - logs.front();
    const double slowRange = logs.back() - logs[j];
    if (gap < least || gap <= std::max(fastRange, slowRange) || gap <= widest) {
      continue;
    }
    widest = gap;
    const std::vector<double> fast(logs.begin(), logs.begin() + split);
    const std::vector<double> slow(logs.begin() + split, logs.end());
    found = TwoStates{std::exp(tools::median(fast)),
                      std::exp(tools::median(slow)), split, rounds - split};
  }
  return found;
}

std::optional<RatioSummary> pairedRatio(const SizeResult& program,
                                        const SizeResult& other) {
  const std::vector<double> logs = logRatios(program, other);
  if (logs.empty()) return std::nullopt;
  const tools::HodgesLehmann estimate = tools::hodgesLehmann(logs, kConfidence);
  RatioSummary ratio;
  ratio.ratio = std::exp(estimate.estimate);
  ratio.low = std::exp(estimate.low);
  ratio.high = std::exp(estimate.high);
  ratio.coverage = estimate.coverage;
  ratio.p = tools::signedRank(logs).p;
  ratio.adjusted = ratio.p;
  ratio.pairs = static_cast<int>(logs.size());
  return ratio;
}

int testsOfTable(size_t programs, size_t sizes) {
  return programs < 2 ? 0 : static_cast<int>((programs - 1) * sizes);
}

int roundsNeeded(size_t programs, size_t sizes) {
  const int tests = testsOfTable(programs, sizes);
  if (tests == 0) return 1;
  return static_cast<int>(tools::pairsNeeded(kAlpha / tests));
}

std::vector<ProgramAnalysis> analyse(
    const std::vector<ProgramResult>& results) {
  std::vector<ProgramAnalysis> analysis(results.size());
  std::vector<double> pValues;
  std::vector<RatioSummary*> tests;
  for (size_t p = 0; p < results.size(); ++p) {
    analysis[p].resize(results[p].sizes.size());
    for (size_t k = 0; k < results[p].sizes.size(); ++k) {
      SizeAnalysis& size = analysis[p][k];
      size.time = timeOf(results[p].sizes[k], results[p].sizes[k].N);
      if (p == 0) {
        // The first program against itself: 1, never a test.
        if (size.time) size.ratio = RatioSummary{};
        continue;
      }
      size.ratio = pairedRatio(results[p].sizes[k], results[0].sizes[k]);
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
  const size_t sizes = results.empty() ? 0 : results[0].sizes.size();
  const size_t unmeasured =
      static_cast<size_t>(testsOfTable(results.size(), sizes)) - pValues.size();
  pValues.insert(pValues.end(), unmeasured, 1.0);
  const std::vector<double> adjusted = tools::holm(pValues);
  for (size_t t = 0; t < tests.size(); ++t) tests[t]->adjusted = adjusted[t];
  return analysis;
}

std::vector<AnalysedInput> analyseInputs(
    const std::vector<InputResults>& inputs) {
  std::vector<AnalysedInput> all;
  for (const InputResults& input : inputs) {
    all.push_back({&input, analyse(input.results)});
  }
  return all;
}

}  // namespace compare
