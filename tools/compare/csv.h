// The comparison as CSV: one row per program and size, under a header of
// the column names, both made from one table of columns (csv.cpp).
#pragma once

#include <string>
#include <vector>

#include "analysis.h"

namespace compare {

// The header line, then one row per program, input and size: its counts,
// checks, times with their interval, ratio to the first program with its
// interval and tests, instructions per sort and input (empty cells where a
// size was not reached).
std::string csvReport(const std::vector<AnalysedInput>& inputs);

}  // namespace compare
