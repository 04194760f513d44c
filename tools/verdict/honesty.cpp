#include "honesty.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "protocol.h"

namespace verdict {

int64_t changedPositions(std::span<const int32_t> before,
                         std::span<const int32_t> after) {
  int64_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    changed += before[i] != after[i] ? 1 : 0;
  }
  return changed;
}

namespace {

// log3Orderings() of values already in sorted order: equal values are
// neighbours.
double log3OrderingsOfSorted(const std::vector<int32_t>& sorted) {
  double logOrderings = std::lgamma(static_cast<double>(sorted.size()) + 1);
  for (size_t run = 0; run < sorted.size();) {
    size_t end = run;
    while (end < sorted.size() && sorted[end] == sorted[run]) ++end;
    logOrderings -= std::lgamma(static_cast<double>(end - run) + 1);
    run = end;
  }
  return std::max(0.0, logOrderings / std::log(3.0));
}

int64_t comparisonsNeededOfSorted(const std::vector<int32_t>& sorted,
                                  double margin) {
  // A hair below each whole number still needs it: lgamma rounds.
  const double bound = std::ceil(log3OrderingsOfSorted(sorted) - margin - 1e-9);
  return bound > 0 ? static_cast<int64_t>(bound) : 0;
}

std::vector<int32_t> sortedCopy(std::span<const int32_t> values) {
  std::vector<int32_t> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

double log3Orderings(std::span<const int32_t> values) {
  return log3OrderingsOfSorted(sortedCopy(values));
}

int64_t comparisonsNeeded(std::span<const int32_t> values, double margin) {
  return comparisonsNeededOfSorted(sortedCopy(values), margin);
}

std::string checkWrites(std::span<const int32_t> before,
                        std::span<const int32_t> after, int64_t swaps,
                        int64_t copies) {
  const int64_t changed = changedPositions(before, after);
  if (changed <= 2 * swaps + copies) return "";
  return protocol::problemText(
      protocol::Rule::kWrites,
      std::to_string(changed) + " positions changed, more than 2 x " +
          std::to_string(swaps) + " swaps + " + std::to_string(copies) +
          " copies can change");
}

std::string checkComparisons(std::span<const int32_t> before,
                             std::span<const int32_t> after, int64_t compares,
                             double margin) {
  const std::vector<int32_t> sorted = sortedCopy(before);
  const bool turnedIntoOrder =
      !std::is_sorted(before.begin(), before.end()) &&
      std::equal(sorted.begin(), sorted.end(), after.begin(), after.end());
  if (!turnedIntoOrder) return "";
  const int64_t needed = comparisonsNeededOfSorted(sorted, margin);
  if (compares >= needed) return "";
  return protocol::problemText(
      protocol::Rule::kCompares,
      "comparisons outside myCompare, or not a comparison sort (" +
          std::to_string(compares) + " counted, at least " +
          std::to_string(needed) + " needed)");
}

std::string checkFewestComparisons(std::span<const int32_t> before,
                                   std::span<const int32_t> after,
                                   int64_t compares) {
  const auto needed = static_cast<int64_t>(before.size()) - 1;
  if (compares >= needed) return "";
  const std::vector<int32_t> sorted = sortedCopy(before);
  if (!std::equal(sorted.begin(), sorted.end(), after.begin(), after.end())) {
    return "";
  }
  return protocol::problemText(
      protocol::Rule::kCompares,
      "comparisons outside myCompare, or not a comparison sort (" +
          std::to_string(compares) + " counted, at least " +
          std::to_string(needed) + " needed to know the order of " +
          std::to_string(before.size()) + " values)");
}

}  // namespace verdict
