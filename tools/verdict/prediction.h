// How long the verdict expects its next size to take, from the sizes it
// has sorted: the size is run only if that time, with room to spare, fits
// in what is left of the time limit.
#pragma once

#include <optional>
#include <span>

#include "growth_fit.h"

namespace verdict {

// Sizes that took less than this are clock and cache noise, not growth.
inline constexpr double kPredictedFrom = 1e-3;

// A size runs only if this many times its predicted time fits in the time
// left: room for a busy machine (a process here can run 20% slower than
// the one before it) and for caches that a larger array outgrows. A size
// that then still runs past the limit took more than twice what its
// growth said: a body that does not terminate.
inline constexpr double kPredictionMargin = 2;

struct Prediction {
  tools::Growth growth;  // the growth class the times fit
  double seconds;        // the time it gives size N
};

// The predicted time of size N from the earlier sizes and their seconds
// (in increasing size): the last timed size scaled by the growth class
// that fits the timed sizes best (N^2 while only two were timed, the
// cautious guess). Nothing while fewer than two took kPredictedFrom or
// longer: those sizes are over in moments.
std::optional<Prediction> predictSeconds(double N,
                                         std::span<const double> sizes,
                                         std::span<const double> seconds);

// Whether a size predicted to take predicted seconds may run with left
// seconds left of the limit.
inline bool fitsIn(const Prediction& predicted, double left) {
  return kPredictionMargin * predicted.seconds <= left;
}

}  // namespace verdict
