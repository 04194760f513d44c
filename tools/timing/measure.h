// How a timing twin measures one size: a pool of different inputs made
// before any timing, warm-up batches that also find how many sorts to time
// together, then samples, each the time of a batch of sorts of fresh
// copies of the pool's inputs between one pair of clock readings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "inputs.h"
#include "protocol.h"

namespace timing {

// A sample lasts at least this many times the clock's resolution, so that
// the clock's steps and the cost of reading it are lost in it.
inline constexpr double kSampleFactor = 1000;
// A pool holds about this many values in all, and at least kFewestInputs
// inputs: enough different inputs at the small sizes that no predictor
// learns them, few enough at the large ones to make quickly.
inline constexpr int64_t kPoolValues = int64_t{1} << 16;
inline constexpr int64_t kFewestInputs = 4;
// A batch's copies take at most this many values (16 MiB).
inline constexpr int64_t kBatchValues = int64_t{1} << 22;
// Samples of a size, at the least: two say whether they agree.
inline constexpr int kFewestSamples = 2;

struct Settings {
  int mostSamples = 30;       // samples of a size, at the most
  double sizeSeconds = 0.01;  // enough once its samples took this long
};

// The number of inputs in the pool of size N.
inline int64_t poolSize(int64_t N) {
  return std::max(kFewestInputs, kPoolValues / N);
}

// The pool of size N: its inputs one after another, input k being variant
// k + 1 of the pattern (of the same distribution as the sweep's own data,
// variant 0, and quicker to make). The same pool in every program, so that
// their measurements are paired.
inline std::vector<int32_t> makePool(inputs::Pattern pattern, int64_t N) {
  const int64_t count = poolSize(N);
  std::vector<int32_t> pool(static_cast<size_t>(count * N));
  for (int64_t k = 0; k < count; ++k) {
    inputs::generate(pattern, pool.data() + k * N, N,
                     static_cast<uint32_t>(k + 1));
  }
  return pool;
}

// The batch of sorts of size N that lasts about sampleTime when one sort
// takes perSort (in the same unit): at least 1, and at most what
// kBatchValues holds.
inline int64_t batchFor(double perSort, double sampleTime, int64_t N) {
  const int64_t most = std::max<int64_t>(1, kBatchValues / N);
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

// Measures sorting the pool's inputs of size N with sort(a, N), reading
// the time with clock() (nanoseconds) whose resolution is given. The
// batches grow from one sort until one lasts kSampleFactor resolutions
// (these are the warm-up); then each sample sorts a batch of fresh copies,
// the inputs taken in turn, until settings.mostSamples or, once there are
// kFewestSamples, until the samples took settings.sizeSeconds.
template <typename Sort, typename Clock>
protocol::SizeTiming measureSize(int64_t N, const std::vector<int32_t>& pool,
                                 double resolution, const Settings& settings,
                                 Sort sort, Clock clock) {
  const int64_t inputs = static_cast<int64_t>(pool.size()) / N;
  const auto n = static_cast<int32_t>(N);
  std::vector<int32_t> work;
  int64_t next = 0;  // the input the next copy takes
  // The nanoseconds that a batch of b sorts of fresh copies takes.
  const auto timeBatch = [&](int64_t b) {
    work.resize(static_cast<size_t>(b * N));
    for (int64_t i = 0; i < b; ++i, next = (next + 1) % inputs) {
      std::memcpy(work.data() + i * N, pool.data() + next * N,
                  static_cast<size_t>(N) * sizeof(int32_t));
    }
    const int64_t start = clock();
    for (int64_t i = 0; i < b; ++i) sort(work.data() + i * N, n);
    return static_cast<double>(clock() - start);
  };
  const double target = kSampleFactor * resolution;
  int64_t batch = 1;
  for (;;) {
    const double took = timeBatch(batch);
    const int64_t most = batchFor(0, 0, N);
    if (took >= target || batch == most) break;
    // Grow toward the target with a margin, at least doubling.
    const int64_t wanted =
        batchFor(took / static_cast<double>(batch) / 1.2, target, N);
    batch = std::min(most, std::max(2 * batch, wanted));
  }
  protocol::SizeTiming timing;
  timing.N = N;
  timing.batch = batch;
  timing.pool = inputs;
  double sampled = 0;
  while (static_cast<int>(timing.seconds.size()) < settings.mostSamples) {
    const double took = timeBatch(batch);
    timing.seconds.push_back(took * 1e-9 / static_cast<double>(batch));
    sampled += took * 1e-9;
    if (static_cast<int>(timing.seconds.size()) >= kFewestSamples &&
        sampled >= settings.sizeSeconds) {
      break;
    }
  }
  return timing;
}

}  // namespace timing
