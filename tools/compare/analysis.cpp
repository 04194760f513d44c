#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "splitmix.h"
#include "statistics.h"

namespace compare {

namespace {

// The bootstrap of a median: resamples, and a seed of its own per size, so
// that an interval is the same in every run of the same samples.
constexpr int kResamples = 2000;
constexpr uint64_t kSeed = 0x736f7274696d65;  // "sortime"
// The pooled ratio's bootstrap, seeded by the stretch it pools.
constexpr uint64_t kPooledSeed = 0x706f6f6c6564;  // "pooled"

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
  // The rounds go in as groups, not pooled as for the median above, so that the interval can
  // account for differences between processes.
  const tools::Interval interval = tools::bootstrapMedianInterval(
      rounds, kConfidence, kSeed + static_cast<uint64_t>(N), kResamples);
  time.low = interval.low;
  time.high = interval.high;
  // A median again, so one noisy round does not mark the size: spreads of 0.01, 0.01 and 0.2 give
  // 0.01, which is not unstable.
  time.spread = tools::median(spreads);
  time.unstable = time.spread > kUnstableSpread;
  time.states = twoStates(medians, time.spread);
  time.samples = static_cast<int>(all.size());
  time.rounds = static_cast<int>(rounds.size());
  return time;
}

// The log ratio of round r of two sizes, when the round measured both.
std::optional<double> logRatioOf(const SizeResult& program,
                                 const SizeResult& other, size_t r) {
  if (r >= program.rounds.size() || r >= other.rounds.size() ||
      !program.rounds[r] || !other.rounds[r]) {
    return std::nullopt;
  }
  const double ours = tools::median(*program.rounds[r]);
  const double theirs = tools::median(*other.rounds[r]);
  if (!(ours > 0 && theirs > 0)) return std::nullopt;
  return std::log(ours / theirs);
}

// The log ratios of the rounds that measured both sizes.
std::vector<double> logRatios(const SizeResult& program,
                              const SizeResult& other) {
  std::vector<double> logs;
  for (size_t r = 0; r < program.rounds.size() && r < other.rounds.size();
       ++r) {
    if (const auto log = logRatioOf(program, other, r)) logs.push_back(*log);
  }
  return logs;
}

// The Hodges-Lehmann estimate of the centre of d, alone: the median of its
// Walsh averages. Assumes d is not empty.
double walshMedian(std::span<const double> d) {
  std::vector<double> walsh;
  walsh.reserve(d.size() * (d.size() + 1) / 2);
  for (size_t i = 0; i < d.size(); ++i) {
    for (size_t j = i; j < d.size(); ++j) walsh.push_back((d[i] + d[j]) / 2);
  }
  return tools::median(walsh);
}

}  // namespace

std::optional<TwoStates> twoStates(const std::vector<double>& roundMedians,
                                   double spread) {
  const auto rounds = static_cast<int>(roundMedians.size());
  // With 12 rounds a fifth is 2.4, rounded up to 3, so the splits tried run from 3 to 9. Fewer
  // than 4 rounds can never form two states.
  const int fewest = std::max(
      kFewestInAState, static_cast<int>(std::ceil(
                           kShareOfAState * static_cast<double>(rounds))));
  if (rounds < 2 * fewest) return std::nullopt;
  std::vector<double> logs;
  for (const double m : roundMedians) {
    // Written as a negation so that NaN is refused along with zero and negative medians.
    if (!(m > 0)) return std::nullopt;
    logs.push_back(std::log(m));
  }
  std::sort(logs.begin(), logs.end());
  // A gap of logs is the log of a ratio. A spread of 0.05 asks for a ratio of 1.2; below a spread
  // of 0.0375 the floor of 1.15 decides.
  const double least =
      std::max(std::log(kSmallestStep), std::log1p(kStepOverSpread * spread));
  std::optional<TwoStates> found;
  double widest = 0;
  for (int split = fewest; split <= rounds - fewest; ++split) {
    const auto j = static_cast<size_t>(split);
    const double gap = logs[j] - logs[j - 1];
    const double fastRange = logs[j - 1] - logs.front();
    const double slowRange = logs.back() - logs[j];
    // Strictly wider than the widest so far: of two equal gaps the one between faster rounds
    // stays.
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
  // Stands until analyse() replaces it with the corrected value.
  ratio.adjusted = ratio.p;
  ratio.pairs = static_cast<int>(logs.size());
  return ratio;
}

std::optional<PooledRatio> pooledRatio(const ProgramResult& program,
                                       const ProgramResult& other, size_t first,
                                       size_t last) {
  // The sizes both reached, and every size's log ratios.
  std::vector<size_t> pooled;
  double sumOfLogs = 0;
  for (size_t k = first;
       k <= last && k < program.sizes.size() && k < other.sizes.size(); ++k) {
    const std::vector<double> logs =
        logRatios(program.sizes[k], other.sizes[k]);
    if (logs.empty()) continue;
    pooled.push_back(k);
    sumOfLogs += walshMedian(logs);
  }
  if (pooled.empty()) return std::nullopt;
  // Each round that measured every pooled size of both: its log ratio per
  // size, and their mean.
  std::vector<std::vector<double>> rounds;
  std::vector<double> means;
  const size_t roundsRun = std::max(program.sizes[pooled[0]].rounds.size(),
                                    other.sizes[pooled[0]].rounds.size());
  for (size_t r = 0; r < roundsRun; ++r) {
    std::vector<double> logs;
    for (const size_t k : pooled) {
      const auto log = logRatioOf(program.sizes[k], other.sizes[k], r);
      if (!log) break;
      logs.push_back(*log);
    }
    if (logs.size() != pooled.size()) continue;
    double sum = 0;
    for (const double log : logs) sum += log;
    means.push_back(sum / static_cast<double>(logs.size()));
    rounds.push_back(std::move(logs));
  }
  if (rounds.empty()) return std::nullopt;
  const auto sizes = static_cast<double>(pooled.size());
  PooledRatio ratio;
  ratio.ratio = std::exp(sumOfLogs / sizes);
  ratio.p = tools::studentT(means).p;
  ratio.adjusted = ratio.p;
  ratio.rounds = static_cast<int>(rounds.size());
  ratio.first = pooled.front();
  ratio.last = pooled.back();
  // The bootstrap: as many rounds drawn as there are, with replacement, and
  // the same estimate of what they drew.
  splitmix::Generator draw(kPooledSeed ^
                           splitmix::hash(ratio.first * 4096 + ratio.last));
  std::vector<double> estimates;
  std::vector<double> column(rounds.size());
  estimates.reserve(kResamples);
  std::vector<size_t> drawn(rounds.size());
  for (int b = 0; b < kResamples; ++b) {
    for (size_t& r : drawn) r = draw.next() % rounds.size();
    double sum = 0;
    for (size_t s = 0; s < pooled.size(); ++s) {
      for (size_t i = 0; i < drawn.size(); ++i) column[i] = rounds[drawn[i]][s];
      sum += walshMedian(column);
    }
    estimates.push_back(sum / sizes);
  }
  ratio.low = std::exp(tools::quantile(estimates, (1 - kConfidence) / 2));
  ratio.high = std::exp(tools::quantile(estimates, (1 + kConfidence) / 2));
  return ratio;
}

std::vector<std::optional<PooledRatio>> pooledAgainstFirst(
    const std::vector<ProgramResult>& results) {
  std::vector<std::optional<PooledRatio>> pooled(results.size());
  if (results.size() < 2) return pooled;
  const std::vector<SizeResult>& sizes = results[0].sizes;
  if (sizes.empty()) return pooled;
  size_t from = 0;
  while (from + 1 < sizes.size() && sizes[from].N < kPooledFrom) ++from;
  if (sizes[from].N < kPooledFrom) from = 0;
  std::vector<double> pValues;
  for (size_t p = 1; p < results.size(); ++p) {
    pooled[p] = pooledRatio(results[p], results[0], from, sizes.size() - 1);
    pValues.push_back(pooled[p] ? pooled[p]->p : 1.0);
  }
  // Every pair counts, also one that has no pooled ratio.
  const std::vector<double> adjusted = tools::holm(pValues);
  for (size_t p = 1; p < results.size(); ++p) {
    if (pooled[p]) pooled[p]->adjusted = adjusted[p - 1];
  }
  return pooled;
}

int roundsNeededPooled(size_t programs) {
  return programs < 2 ? 1 : kFewestPooledRounds;
}

int testsOfTable(size_t programs, size_t sizes) {
  return programs < 2 ? 0 : static_cast<int>((programs - 1) * sizes);
}

int roundsNeeded(size_t programs, size_t sizes) {
  const int tests = testsOfTable(programs, sizes);
  // Without tests there is nothing to correct for, and the division below would be by zero.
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
        // Points into analysis, whose vectors were sized before and must not be resized until the
        // corrected values are written back.
        tests.push_back(&*size.ratio);
      }
    }
  }
  const size_t sizes = results.empty() ? 0 : results[0].sizes.size();
  // Relies on every program holding the same sizes as the first; with more p values than tests the
  // unsigned difference would wrap.
  const size_t unmeasured =
      static_cast<size_t>(testsOfTable(results.size(), sizes)) - pValues.size();
  pValues.insert(pValues.end(), unmeasured, 1.0);
  const std::vector<double> adjusted = tools::holm(pValues);
  // tests and pValues were filled in the same order and the padding came last, so index t matches
  // and the padded results are ignored.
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
