// A goal row of the benchmark table: the median and the range of a
// measure over repetitions, and whether the goal was met from that range.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "statistics.h"

namespace bench {

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

// The median and range of values; assumes values is not empty.
inline Spread spreadOf(const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {tools::median(values), *low, *high};
}

// "met" when every repetition met the goal, "**missed**" when none did,
// "within noise" when the range straddles it. atMost says which side of
// the goal meets it.
inline std::string verdict(const Spread& s, double goal, bool atMost = true) {
  const bool all = atMost ? s.high <= goal : s.low >= goal;
  const bool none = atMost ? s.low > goal : s.high < goal;
  return all ? "met" : none ? "**missed**" : "within noise";
}

// "1.03 (1.01–1.05)" in format (a printf format for one double).
inline std::string spreadText(const Spread& s, const char* format) {
  const auto one = [format](double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return std::string(text);
  };
  return one(s.median) + " (" + one(s.low) + "–" + one(s.high) + ")";
}

}  // namespace bench
