// How a timing twin measures one size: every sort, the warm-up ones
// included, gets an input drawn from the run's seed that the process has
// not sorted before (as far as N allows that many, then one of those drawn
// at random), made before the clock starts; warm-up batches find how many
// sorts to time together; each sample is the time of one batch between one
// pair of clock readings; and after each batch, outside the clock, every
// result is compared element by element with a sorted copy of its input,
// so that no time is reported for sorts that did not happen.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "inputs.h"
#include "splitmix.h"
#include "twin_lines.h"

namespace timing {

// A sample lasts at least this many times the clock's resolution, so that
// the clock's steps and the cost of reading it are lost in it.
inline constexpr double kSampleFactor = 1000;
// A size whose one sort lasts this many samples needs no warm-up: the
// first call's costs are lost in it, and its first sort is its first
// sample.
inline constexpr double kNoWarmUpFactor = 1000;
// A batch's copies take at most this many values (16 MiB).
inline constexpr int64_t kBatchValues = int64_t{1} << 22;
// Samples of a size, at the least: two say whether they agree.
inline constexpr int kFewestSamples = 2;
// After this many inputs in a row that the process had sorted before, the
// size holds no more different inputs (at N = 2 there are four; an input
// of fixed values, such as sorted, has one): one of the ones it has is
// drawn for each sort.
inline constexpr int kRepeatsBeforeCycling = 64;

struct Settings {
  int mostSamples = 30;       // samples of a size, at the most
  double sizeSeconds = 0.01;  // enough once its samples took this long
};

// What was found wrong with results: bits set where one was out of order,
// or held other values than its input.
struct Flaws {
  uint32_t unordered = 0;
  uint32_t changed = 0;
};

// Adds what is wrong with a[0..N-1], the result of sorting an input whose
// values in order are sorted[0..N-1], to flaws. Every element is compared,
// with no early exit and no branch on the result, so that the check costs
// the same instructions whatever the result.
inline void addFlaws(Flaws& flaws, const int32_t* a, const int32_t* sorted,
                     int64_t N) {
  for (int64_t i = 0; i < N; ++i) {
    flaws.changed |= static_cast<uint32_t>(a[i] ^ sorted[i]);
  }
  for (int64_t i = 1; i < N; ++i) {
    flaws.unordered |= static_cast<uint32_t>(a[i - 1] > a[i]);
  }
}

// "not in order", "values changed", or "" when flaws holds nothing.
inline std::string flawText(const Flaws& flaws) {
  if (flaws.unordered != 0) return "not in order";
  if (flaws.changed != 0) return "values changed";
  return "";
}

// What is wrong with a[0..N-1], the result of sorting an input whose
// values in order are sorted[0..N-1]: "not in order", "values changed", or
// "" when it is right.
inline std::string wrongResult(const int32_t* a, const int32_t* sorted,
                               int64_t N) {
  Flaws flaws;
  addFlaws(flaws, a, sorted, N);
  return flawText(flaws);
}

// A hash of a[0..N-1] in its order, which tells inputs apart.
inline uint64_t sequenceHash(const int32_t* a, int64_t N) {
  uint64_t hash = splitmix::hash(static_cast<uint64_t>(N));
  for (int64_t i = 0; i < N; ++i) {
    hash = splitmix::hash(hash ^ static_cast<uint32_t>(a[i]));
  }
  return hash;
}

// The variant that the k-th try of a size takes under key: a bijection of
// k (murmur3's 32-bit finaliser between two keyed steps), so that no two
// tries of a size share a variant.
inline uint32_t variantOf(uint32_t k, uint64_t key) {
  uint32_t x = k ^ static_cast<uint32_t>(key);
  x ^= x >> 16;
  x *= 0x85ebca6bU;
  x ^= x >> 13;
  x *= 0xc2b2ae35U;
  x ^= x >> 16;
  return x + static_cast<uint32_t>(key >> 32);
}

// The inputs of one size in one process, drawn from seed: variants of the
// pattern (of the same distribution as the sweep's own data, variant 0,
// which is never among them) that only the seed tells, each one the
// process has not sorted before, until the size holds no more; then, for
// every sort, one of those it had drawn at random, so that no cycle of
// inputs repeats for the branch predictor to learn. The same seed gives
// the same sequence in every program, so that their measurements are
// paired.
class Inputs {
 public:
  Inputs(inputs::Pattern pattern, int64_t N, uint64_t seed)
      : pattern_(pattern),
        N_(N),
        key_(splitmix::mix(seed ^ splitmix::hash(static_cast<uint64_t>(N)))),
        draws_(splitmix::hash(key_)) {}
  // The one input there is (the adversary's against this body).
  Inputs(std::vector<int32_t> only, int64_t N)
      : only_(std::move(only)), N_(N), cycling_(true), draws_(0) {}

  // Writes the next input into a[0..N-1].
  void next(int32_t* a) {
    if (!only_.empty() || N_ == 0) {
      std::copy(only_.begin(), only_.end(), a);
      distinct_.assign(1, 0);
      return;
    }
    generate(a);
  }

  // Writes the next input into copy[0..N-1], then into a[0..N-1]: the
  // array to be sorted is the last one written, as warm as without a copy.
  void next(int32_t* a, int32_t* copy) {
    next(copy);
    std::copy(copy, copy + N_, a);
  }

  // The different inputs given so far.
  int64_t distinct() const { return static_cast<int64_t>(distinct_.size()); }

 private:
  // Writes the next input of the pattern into a[0..N-1].
  void generate(int32_t* a) {
    for (int repeats = 0; !cycling_; ++repeats) {
      if (repeats == kRepeatsBeforeCycling) {
        cycling_ = true;
        break;
      }
      const uint32_t variant = variantOf(tries_++, key_);
      if (variant == 0) continue;
      inputs::generate(pattern_, a, N_, variant);
      if (seen_.insert(sequenceHash(a, N_)).second) {
        distinct_.push_back(variant);
        return;
      }
    }
    // A draw in [0, distinct) from the high half of the next number.
    const uint64_t draw = ((draws_.next() >> 32) * distinct_.size()) >> 32;
    inputs::generate(pattern_, a, N_, distinct_[draw]);
  }

  inputs::Pattern pattern_ = inputs::Pattern::kRandom;
  std::vector<int32_t> only_;
  int64_t N_ = 0;
  bool cycling_ = false;
  uint64_t key_ = 0;
  uint32_t tries_ = 0;
  std::unordered_set<uint64_t> seen_;
  std::vector<uint32_t> distinct_;
  splitmix::Generator draws_;
};

// The batch of sorts of size N that lasts about sampleTime when one sort
// takes perSort (in the same unit): at least 1, and at most what
// kBatchValues holds.
inline int64_t batchFor(double perSort, double sampleTime, int64_t N) {
  const int64_t most =
      std::max<int64_t>(1, kBatchValues / std::max<int64_t>(N, 1));
  if (!(perSort > 0)) return most;
  const double wanted = std::ceil(sampleTime / perSort);
  return wanted >= static_cast<double>(most)
             ? most
             : std::max<int64_t>(1, static_cast<int64_t>(wanted));
}

// The resolution of clock(), in nanoseconds: the median difference of
// consecutive readings that differ, which holds both its steps and the
// cost of a reading.
template <typename Clock>
double clockResolution(Clock clock) {
  constexpr int kReadings = 1001;
  std::vector<int64_t> steps;
  int64_t last = clock();
  while (steps.size() < kReadings) {
    const int64_t now = clock();
    if (now != last) steps.push_back(now - last);
    last = now;
  }
  std::nth_element(steps.begin(), steps.begin() + kReadings / 2, steps.end());
  return static_cast<double>(steps[kReadings / 2]);
}

// Measures sorting inputs of size N with timeBatch(b, timing), which
// sorts a batch of b fresh inputs and gives the nanoseconds it took, or
// none when it found a result wrong (said in timing), on a clock whose
// resolution (nanoseconds) is given. The batches grow from one sort until
// one lasts kSampleFactor resolutions (these are the warm-up, unless the
// first alone lasted kNoWarmUpFactor times that); then each sample sorts
// a batch until settings.mostSamples or, once there are kFewestSamples,
// until the samples took settings.sizeSeconds. A wrong result ends the
// size: the timing says so, with no time.
template <typename TimeBatch>
protocol::SizeTiming measureBatches(int64_t N, Inputs& inputs,
                                    double resolution, const Settings& settings,
                                    TimeBatch timeBatch) {
  protocol::SizeTiming timing;
  timing.N = N;
  const double target = kSampleFactor * resolution;
  const int64_t most = batchFor(0, 0, N);
  int64_t batch = 1;
  for (;;) {
    const std::optional<double> took = timeBatch(batch, timing);
    if (!took) break;
    if (batch == 1 && *took >= kNoWarmUpFactor * target) {
      timing.seconds.push_back(*took * 1e-9);
      break;
    }
    if (*took >= target || batch == most) break;
    // Grow toward the target with a margin, at least doubling.
    const int64_t wanted =
        batchFor(*took / static_cast<double>(batch) / 1.2, target, N);
    batch = std::min(most, std::max(2 * batch, wanted));
  }
  timing.batch = batch;
  double sampled = 0;
  for (const double s : timing.seconds) sampled += s;
  while (timing.wrong.empty() &&
         static_cast<int>(timing.seconds.size()) < settings.mostSamples) {
    const std::optional<double> took = timeBatch(batch, timing);
    if (!took) break;
    timing.seconds.push_back(*took * 1e-9 / static_cast<double>(batch));
    sampled += *took * 1e-9;
    if (static_cast<int>(timing.seconds.size()) >= kFewestSamples &&
        sampled >= settings.sizeSeconds) {
      break;
    }
  }
  timing.inputs = inputs.distinct();
  if (!timing.wrong.empty()) timing.seconds.clear();
  return timing;
}

// Measures sorting inputs of size N with sort(a, N) in this process,
// reading the time with clock() (nanoseconds) whose resolution is given,
// as measureBatches() does: the inputs and their copies are made before
// the clock starts; after it stopped, the copies are sorted with std::sort
// and the results compared with them.
template <typename Sort, typename Clock>
protocol::SizeTiming measureSize(int64_t N, Inputs& inputs, double resolution,
                                 const Settings& settings, Sort sort,
                                 Clock clock) {
  const auto n = static_cast<int32_t>(N);
  std::vector<int32_t> work;
  std::vector<int32_t> sorted;
  const auto timeBatch =
      [&](int64_t b, protocol::SizeTiming& timing) -> std::optional<double> {
    work.resize(static_cast<size_t>(b * N));
    sorted.resize(static_cast<size_t>(b * N));
    for (int64_t i = 0; i < b; ++i) {
      inputs.next(work.data() + i * N, sorted.data() + i * N);
    }
    const int64_t start = clock();
    for (int64_t i = 0; i < b; ++i) sort(work.data() + i * N, n);
    const int64_t end = clock();
    for (int64_t i = 0; i < b; ++i) {
      int32_t* expected = sorted.data() + i * N;
      std::sort(expected, expected + N);
      timing.wrong = wrongResult(work.data() + i * N, expected, N);
      if (!timing.wrong.empty()) return std::nullopt;
    }
    return static_cast<double>(end - start);
  };
  return measureBatches(N, inputs, resolution, settings, timeBatch);
}

}  // namespace timing
