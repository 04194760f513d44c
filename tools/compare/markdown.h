// The readable report of a comparison: a markdown table per measure, a
// row per size and a column per program, then per program its growth fits,
// checks and how its runs ended.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

// samples is the most samples per size that each process took. With
// several inputs, a table of every program on every input comes first,
// then the report of each input.
std::string markdownReport(const std::vector<InputResults>& inputs,
                           int samples);

}  // namespace compare
