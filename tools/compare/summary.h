// The few lines that open a comparison's report and answer its question:
// which program is fastest where, how each compares with the first, where
// one overtakes another, which cannot be told apart, which failed a check
// and which are references.
#pragma once

#include <string>
#include <vector>

#include "analysis.h"
#include "results.h"

namespace compare {

// The summary of the programs on one input, a markdown list item per line.
std::string summaryLines(const std::vector<ProgramResult>& results,
                         const std::vector<ProgramAnalysis>& analysis);

// A ratio or a count as the report writes it: three significant digits,
// and never an exponent ("0.523", "1.2", "483000").
std::string threeDigits(double value);

// "N = 2 … 64", "every N from 4 up", "every N up to 256", "every N" or
// "N = 8": where the sizes of indexes first..last (inclusive) of sizes lie.
std::string sizesRange(const std::vector<int64_t>& sizes, size_t first,
                       size_t last);

}  // namespace compare
