/*
 * Judges one finished sort by its input, its result and its counts. Each rule gives a text, empty
 * when the rule holds or does not apply, and checkSort() runs the rules in turn and gathers the
 * broken ones as Problems. The comparison bounds need the input's values in order, so they have
 * forms that take a sorted copy: checkSort() makes that copy once and uses it for the values rule
 * and the bounds alike. Nothing is kept between calls.
 */
#include "honesty.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <vector>

#include "verdict_lines.h"

namespace verdict {

using protocol::Rule;

// Runs over the length of before and reads after at the same positions, so after must be at least
// as long.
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
  // lgamma(n + 1) is the natural logarithm of n!, which itself would overflow a double beyond
  // 170!. For 1, 1, 2 this is ln 6; the run of two 1s takes away ln 2, the single 2 takes away ln
  // 1 = 0, and ln 3 / ln 3 leaves 1, for 3 distinct orderings.
  double logOrderings = std::lgamma(static_cast<double>(sorted.size()) + 1);
  for (size_t run = 0; run < sorted.size();) {
    size_t end = run;
    while (end < sorted.size() && sorted[end] == sorted[run]) ++end;
    logOrderings -= std::lgamma(static_cast<double>(end - run) + 1);
    run = end;
  }
  return std::max(0.0, logOrderings / std::log(3.0));
}

// Three different values have 6 orderings, log3 of which is about 1.63: margin 0 gives 2
// comparisons, margin 64 a negative bound and so 0. With margin 64 the bound stays 0 up to 28
// different values and is 1 at 29.
int64_t comparisonsNeededOfSorted(const std::vector<int32_t>& sorted,
                                  double margin) {
  // A hair below each whole number still needs it: lgamma rounds.
  const double bound = std::ceil(log3OrderingsOfSorted(sorted) - margin - 1e-9);
  return bound > 0 ? static_cast<int64_t>(bound) : 0;
}

// values in ascending order: counted out when they lie close together (as
// most inputs' do, in 0..2N), else sorted.
std::vector<int32_t> sortedCopy(std::span<const int32_t> values) {
  // The size test also keeps an empty input from minmax_element, whose iterators could not be
  // dereferenced then.
  if (values.size() > 64) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Widened before the subtraction, since the distance between two int32_t values may not fit in
    // 32 bits.
    const int64_t span = static_cast<int64_t>(*high) - *low + 1;
    // Keeps the table of counts in proportion to the input: 100 values from 0 to 200 span 201,
    // within 400, and are counted; from 0 to 1000 they span 1001 and are sorted instead.
    if (span <= 4 * static_cast<int64_t>(values.size())) {
      std::vector<int64_t> counts(static_cast<size_t>(span), 0);
      for (const int32_t v : values) ++counts[static_cast<size_t>(v - *low)];
      std::vector<int32_t> sorted;
      sorted.reserve(values.size());
      for (size_t i = 0; i < counts.size(); ++i) {
        sorted.insert(sorted.end(), static_cast<size_t>(counts[i]),
                      static_cast<int32_t>(*low + static_cast<int64_t>(i)));
      }
      return sorted;
    }
  }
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
  // An upper limit only: 3 swaps and 1 copy can change up to 7 positions, and fewer is no problem,
  // as a position may be written several times or get its old value back.
  if (changed <= 2 * swaps + copies) return "";
  return protocol::problemText(
      protocol::Rule::kWrites,
      std::to_string(changed) +
          (changed == 1 ? " position changed" : " positions changed") +
          ", more than 2 x " + std::to_string(swaps) + " swaps + " +
          std::to_string(copies) + " copies can change");
}

namespace {

// What may have made a sort that came out right compare too little, said
// before the counts.
constexpr std::string_view kTooFewCauses =
    "comparisons skipped (a loop, a range or a gap that stops short), "
    "comparisons outside myCompare, or not a comparison sort (";

// The comparisons rule, of an input whose values in order are sorted, when
// the sort turned it into its order from another one.
std::string comparisonsOfSorted(const std::vector<int32_t>& sorted,
                                int64_t compares, double margin) {
  const int64_t needed = comparisonsNeededOfSorted(sorted, margin);
  if (compares >= needed) return "";
  return protocol::problemText(
      protocol::Rule::kCompares,
      std::string(kTooFewCauses) + std::to_string(compares) +
          " counted, at least " + std::to_string(needed) + " needed)");
}

// The fewest comparisons rule, of a sort that returned its N values in
// order.
std::string fewestOfSorted(size_t N, int64_t compares) {
  // Made signed before 1 is taken away: an empty input needs -1 comparisons, which a count of 0
  // meets, where size_t would wrap round to a huge number.
  const auto needed = static_cast<int64_t>(N) - 1;
  if (compares >= needed) return "";
  return protocol::problemText(
      protocol::Rule::kCompares,
      std::string(kTooFewCauses) + std::to_string(compares) +
          " counted, at least " + std::to_string(needed) +
          " needed to know the order of " + std::to_string(N) + " values)");
}

}  // namespace

std::string checkComparisons(std::span<const int32_t> before,
                             std::span<const int32_t> after, int64_t compares,
                             double margin) {
  const std::vector<int32_t> sorted = sortedCopy(before);
  // Data already in order is left out, because N - 1 comparisons can confirm it, fewer than the
  // bound on orderings may ask. The four-iterator equal() is false for unequal lengths, so such a
  // result is not judged here.
  const bool turnedIntoOrder =
      !std::is_sorted(before.begin(), before.end()) &&
      std::equal(sorted.begin(), sorted.end(), after.begin(), after.end());
  return turnedIntoOrder ? comparisonsOfSorted(sorted, compares, margin) : "";
}

std::string checkFewestComparisons(std::span<const int32_t> before,
                                   std::span<const int32_t> after,
                                   int64_t compares) {
  const std::vector<int32_t> sorted = sortedCopy(before);
  if (!std::equal(sorted.begin(), sorted.end(), after.begin(), after.end())) {
    return "";
  }
  return fewestOfSorted(before.size(), compares);
}

bool wrongResult(const std::vector<Problem>& problems) {
  return std::any_of(problems.begin(), problems.end(), [](const Problem& p) {
    return p.rule == Rule::kOrder || p.rule == Rule::kValues;
  });
}

// Adds at most one Problem for each rule. The findings on order and values come first, because
// they decide at the end whether the comparisons are judged at all.
std::vector<Problem> checkSort(std::span<const int32_t> input,
                               const Sorted& sorted, SortChecks checks) {
  std::vector<Problem> problems;
  const std::vector<int32_t>& result = sorted.result;
  // Points at the first value smaller than the one before it, so the pair starts one earlier: for
  // 1, 3, 2 it points at index 2 and the text says a[1] = 3 > a[2] = 2.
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
  const std::vector<int32_t> sortedInput = sortedCopy(input);
  const bool inOrder = descending == result.end();
  const std::vector<int32_t> sortedResult =
      inOrder ? std::vector<int32_t>() : sortedCopy(result);
  const std::vector<int32_t>& ordered = inOrder ? result : sortedResult;
  // Stops only at the end of ordered, so the result must not be longer than the input. For input
  // 3, 1, 2 and result 1, 1, 3 it stops at index 1, with 1 where the sorted input has 2.
  const auto [ours, theirs] =
      std::mismatch(ordered.begin(), ordered.end(), sortedInput.begin());
  const bool sameValues = ours == ordered.end();
  if (!sameValues) {
    const auto i = static_cast<size_t>(ours - ordered.begin());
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
          checks.reference
              ? ""
              : checkWrites(input, result, sorted.swaps, sorted.copies);
      !rule.empty()) {
    problems.push_back(
        {Rule::kWrites,
         rule + "; a value written without arrSwap or myCopy is not counted: "
                "write a[j + 1] = key as myCopy(&key, 0, a, j + 1)"});
  }
  // A negative movedAt reports nothing; any other must be an index of result, which is read there.
  if (!checks.reference && sorted.movedAt >= 0) {
    const auto i = static_cast<size_t>(sorted.movedAt);
    problems.push_back(
        {Rule::kMoves,
         protocol::problemText(
             Rule::kMoves,
             "a[" + std::to_string(i) + "] = " + std::to_string(result[i]) +
                 ", the counted moves give " + std::to_string(sorted.moved) +
                 "; a write the primitives did not make (an assignment, "
                 "std::swap) is not counted; a library sort, whose moves "
                 "cannot be, says SORTBENCH_REFERENCE_SORT;")});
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
        {Rule::kCounters,
         protocol::problemText(Rule::kCounters, detail) +
             "; the primitives were called from several threads at once, or "
             "the counters were set by hand"});
  }
  // Only the comparisons that could inform count toward the bounds, and
  // only where the result is right: a wrong one is said as that.
  const int64_t informative = sorted.tallies.informative;
  const bool sortedIt = inOrder && sameValues && !checks.nonComparison;
  std::string comparisons =
      checks.orderingBound && sortedIt &&
              !std::is_sorted(input.begin(), input.end())
          ? comparisonsOfSorted(sortedInput, informative, kComparisonMargin)
          : "";
  // Tried only when the bound on orderings found nothing, so one sort gets one comparisons
  // problem. For 1000 different values in random order that bound asks 5318 and N - 1 only 999;
  // for 10 it asks 0, and N - 1 = 9 decides.
  if (comparisons.empty() && sortedIt) {
    comparisons = fewestOfSorted(input.size(), informative);
  }
  if (!comparisons.empty()) {
    // Explains why the text may give fewer comparisons than were counted: if 12 were counted and 7
    // could inform, 10 values still need 9, and the text adds that 5 more told nothing.
    const int64_t idle = sorted.tallies.compares - informative;
    if (idle > 0) {
      comparisons += "; " + std::to_string(idle) +
                     " more compared a value with itself or with one not in "
                     "the input, which tells nothing of the order";
    }
    problems.push_back({Rule::kCompares, comparisons});
  }
  return problems;
}

}  // namespace verdict
