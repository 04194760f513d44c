// The rules of the verdict, checked on one sort: the result is exactly the
// sorted input, made by the counted exchanges and copies, and the counts
// were made by the primitives and obey the two rules that every correct,
// honestly counted sort obeys (its reported counts cannot lie about its
// writes or its comparisons).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "verdict_lines.h"
#include "watched.h"

namespace verdict {

// Comparisons a correct comparison sort may make fewer of than the bound
// with a probability of about 3^-kComparisonMargin or less, on data drawn
// independently.
inline constexpr double kComparisonMargin = 64;

// The number of positions at which after differs from before.
int64_t changedPositions(std::span<const int32_t> before,
                         std::span<const int32_t> after);

// log3 of the number of distinct orderings of values: N! divided by the
// factorials of the values' multiplicities, computed with lgamma.
double log3Orderings(std::span<const int32_t> values);

// The fewest comparisons with which a three-way comparison sort can have
// turned values into sorted order, less margin: ceil(log3Orderings - margin),
// and never below 0.
int64_t comparisonsNeeded(std::span<const int32_t> values, double margin);

// Writes rule: a pass changes at most 2 positions per exchange and one per
// copy. Returns "" or "writes outside arrSwap/myCopy (...)".
std::string checkWrites(std::span<const int32_t> before,
                        std::span<const int32_t> after, int64_t swaps,
                        int64_t copies);

// Comparisons rule, for a pass that turned unsorted data into its sorted
// order: at least comparisonsNeeded(before, margin) counted comparisons.
// Returns "" (also when the rule does not apply) or the message.
std::string checkComparisons(std::span<const int32_t> before,
                             std::span<const int32_t> after, int64_t compares,
                             double margin = kComparisonMargin);

// Comparisons rule on any input: a sort that returned the sorted input of
// N values has compared at least N - 1 times (each neighbour of the result
// with the next), whatever the input. Returns "" (also when the rule does
// not apply) or the message.
std::string checkFewestComparisons(std::span<const int32_t> before,
                                   std::span<const int32_t> after,
                                   int64_t compares);

// A rule broken by one sort.
struct Problem {
  protocol::Rule rule;
  std::string text;  // after "N = <N>: "
};

// Which rules a sort is checked by, besides the result's order and values
// and the fewest comparisons any input needs.
struct SortChecks {
  // The input's order was drawn at random, independently of the body: the
  // comparisons rule has its bound on the orderings.
  bool orderingBound = false;
  // The body declares that its moves are not counted (a reference sort):
  // the rules of its writes and of its counted moves do not apply.
  bool reference = false;
  // The body declares that it compares nothing (a radix sort): the rules
  // of its comparisons do not apply.
  bool nonComparison = false;
};

// Whether problems say that the result itself is wrong (out of order, or
// with other values), not only how it was reached.
bool wrongResult(const std::vector<Problem>& problems);

// What is wrong with one sort of input. The comparisons rules count only
// the comparisons that could inform (Tallies::informative).
std::vector<Problem> checkSort(std::span<const int32_t> input,
                               const Sorted& sorted, SortChecks checks);

}  // namespace verdict
