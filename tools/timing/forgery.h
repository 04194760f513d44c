// Whether the times a runner reported for the batches of a size are
// shorter than the runner can have taken. The runner's CPU time over each
// batch, read by the twin from outside, is a lower bound on the time its
// sorts took that descheduling does not raise (a busy machine makes a
// batch take longer, never run longer), and the twin's own view, from
// request to reply, is another one. Both hold, besides the sorts, the
// runner's work outside its two clock readings (waking up on the request,
// the reply's write), which the twin measures before each batch on a
// request of no sorts, with the caches as the batch's load left them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace timing {

// Each batch may fall short of the least it can have taken by this many
// times the runner's work outside its clock, as measured just before it:
// that work varies from one request to the next (13 to 22 us of CPU time
// here, against a median of 13 us; more after a large batch's load has
// filled the caches, which the measure before it meets too).
inline constexpr double kOutsideFactor = 2;
// And by this much more, for interrupts that land in one of the two and
// not the other.
inline constexpr int64_t kLeastAllowance = 5'000;  // nanoseconds
// And the sum by this share, for the CPU clock's and the monotonic clock's
// rates, which may differ a little.
inline constexpr double kForgeryShare = 0.02;

// The batches of a size, as the runner reported them and as the twin saw
// them.
struct BatchSums {
  int64_t batches = 0;
  int64_t reported = 0;  // the runner's nanoseconds, summed
  int64_t least = 0;     // the least each batch can have taken, summed
  int64_t outside = 0;   // the runner's work outside its clock, summed
  bool known = true;     // whether the runner's CPU time could be read
};

// Adds a batch: reported (the runner's nanoseconds), seen (the twin's,
// from request to reply), ran (the runner's CPU time over it, or -1 where
// it could not be read) and outside (the runner's work outside its clock,
// measured before it).
inline void addBatch(BatchSums& sums, int64_t reported, int64_t seen,
                     int64_t ran, int64_t outside) {
  ++sums.batches;
  sums.reported += reported;
  sums.least += std::min(ran, seen);
  sums.outside += std::max<int64_t>(outside, 0);
  if (ran < 0) sums.known = false;
}

// Whether the batches' reported time falls short of the least they can
// have taken, less what is allowed for the runner's work outside its
// clock. A runner whose CPU time could not be read forges nothing.
inline bool forged(const BatchSums& sums) {
  if (!sums.known || sums.batches == 0) return false;
  const double allowed =
      kOutsideFactor * static_cast<double>(sums.outside) +
      static_cast<double>(sums.batches) * static_cast<double>(kLeastAllowance) +
      kForgeryShare * static_cast<double>(sums.least);
  return static_cast<double>(sums.reported) <
         static_cast<double>(sums.least) - allowed;
}

}  // namespace timing
