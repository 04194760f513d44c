// The chart of a comparison: compares per program and the twins' times on
// log-log axes, and the time ratio to the first program.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

// The chart's gnuplot script, which takes the output file as ARG1 and the
// data of chartData() as ARG2. With several inputs, a grid of one panel
// per input: the compares of every program on it, so that an input that
// makes a program quadratic stands out.
std::string chartScript(const std::vector<InputResults>& inputs);
std::string chartData(const std::vector<InputResults>& inputs);

}  // namespace compare
