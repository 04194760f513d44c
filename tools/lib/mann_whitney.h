// The two-sided Mann-Whitney U test: is one sample's distribution shifted
// against the other's?
#pragma once

#include <span>

namespace tools {

struct UTest {
  double u = 0;  // of the first sample: pairs (x, y) with x > y, ties 1/2
  double p = 1;  // two-sided
  bool exact = false;
};

// Samples of at most this many values without ties get the exact
// distribution of U.
inline constexpr size_t kExactLimit = 30;

// Tests x against y: exactly when neither sample is larger than kExactLimit
// and no value occurs twice, otherwise with the normal approximation, its
// variance corrected for ties and a continuity correction of 1/2. Equal
// samples give p = 1. Assumes both samples are non-empty.
UTest mannWhitney(std::span<const double> x, std::span<const double> y);

}  // namespace tools
