/*
 * Drops the sizes too quick to time, picks a growth class from the rest and extrapolates from the
 * last one kept.
 */
#include "prediction.h"

#include <vector>

namespace verdict {

std::optional<Prediction> predictSeconds(double N,
                                         std::span<const double> sizes,
                                         std::span<const double> seconds) {
  std::vector<double> n;
  std::vector<double> t;
  for (size_t i = 0; i < sizes.size() && i < seconds.size(); ++i) {
    if (seconds[i] >= kPredictedFrom) {
      n.push_back(sizes[i]);
      t.push_back(seconds[i]);
    }
  }
  if (n.size() < 2) return std::nullopt;
  const tools::Growth growth =
      n.size() >= 3 ? tools::fitBest(n, t).growth : tools::Growth::kNSquared;
  // Only the ratio of growth values counts: with two timed sizes, the last 1024 at 0.01 s, N =
  // 2048 gives 0.01 * 4 = 0.04 s.
  return Prediction{growth, t.back() * tools::growthValue(growth, N) /
                                tools::growthValue(growth, n.back())};
}

}  // namespace verdict
