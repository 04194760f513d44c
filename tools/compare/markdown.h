// The readable report of a comparison: a markdown table per measure, a
// row per size and a column per program, then per program its growth fits,
// checks and how its runs ended.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

std::string markdownReport(const std::vector<ProgramResult>& results);

}  // namespace compare
