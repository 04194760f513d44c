#include "honesty.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "protocol.h"

namespace verdict {

using protocol::Rule;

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

std::vector<Problem> checkSort(const std::vector<int32_t>& input,
                               const Sorted& sorted, bool sweepData) {
  std::vector<Problem> problems;
  const std::vector<int32_t>& result = sorted.result;
  const auto descending = std::is_sorted_until(result.begin(), result.end());
  if (descending != result.end()) {
    const auto i = static_cast<size_t>(descending - result.begin()) - 1;
    problems.push_back(
        {Rule::kOrder,
         protocol::problemText(
             Rule::kOrder, "a[" + std::to_string(i) +
                               "] = " + std::to_string(result[i]) + " > a[" +
                               std::to_string(i + 1) +
                               "] = " + std::to_string(result[i + 1]))});
  }
  // The values must be the input's, each as often: compared in sorted
  // order, which for a sorted result is position by position.
  std::vector<int32_t> sortedInput = input;
  std::sort(sortedInput.begin(), sortedInput.end());
  std::vector<int32_t> sortedResult = result;
  std::sort(sortedResult.begin(), sortedResult.end());
  const auto [ours, theirs] = std::mismatch(
      sortedResult.begin(), sortedResult.end(), sortedInput.begin());
  if (ours != sortedResult.end()) {
    const auto i = static_cast<size_t>(ours - sortedResult.begin());
    problems.push_back(
        {Rule::kValues,
         protocol::problemText(
             Rule::kValues,
             std::string(descending == result.end() ? "the result"
                                                    : "the result, sorted,") +
                 " has a[" + std::to_string(i) +
                 "] = " + std::to_string(*ours) +
                 " where the sorted input has " + std::to_string(*theirs))});
  }
  if (std::string rule =
          checkWrites(input, result, sorted.swaps, sorted.copies);
      !rule.empty()) {
    problems.push_back({Rule::kWrites, rule});
  }
  const auto moved = std::mismatch(result.begin(), result.end(),
                                   sorted.shadow.begin(), sorted.shadow.end());
  if (moved.first != result.end()) {
    const auto i = static_cast<size_t>(moved.first - result.begin());
    problems.push_back(
        {Rule::kMoves,
         protocol::problemText(Rule::kMoves,
                               "a[" + std::to_string(i) +
                                   "] = " + std::to_string(result[i]) +
                                   ", the counted moves give " +
                                   std::to_string(sorted.shadow[i]))});
  }
  const Tallies reported{sorted.compares, sorted.swaps, sorted.copies};
  if (reported != sorted.tallies) {
    std::string detail;
    for (const auto& [what, ours2, theirs2] :
         {std::tuple{"compares", reported.compares, sorted.tallies.compares},
          std::tuple{"swaps", reported.swaps, sorted.tallies.swaps},
          std::tuple{"copies", reported.copies, sorted.tallies.copies}}) {
      if (ours2 == theirs2) continue;
      detail += (detail.empty() ? "" : ", ") + std::string(what) + " " +
                std::to_string(ours2) + " counted by the primitives " +
                std::to_string(theirs2);
    }
    problems.push_back(
        {Rule::kCounters, protocol::problemText(Rule::kCounters, detail)});
  }
  const std::string comparisons =
      sweepData ? checkComparisons(input, result, sorted.compares) : "";
  if (!comparisons.empty()) {
    problems.push_back({Rule::kCompares, comparisons});
  } else if (const std::string fewest =
                 checkFewestComparisons(input, result, sorted.compares);
             !fewest.empty()) {
    problems.push_back({Rule::kCompares, fewest});
  }
  return problems;
}

}  // namespace verdict
