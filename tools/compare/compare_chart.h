// The chart of a comparison: compares per program and the twins' times on
// log-log axes, and the time ratio to the first program.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

// The chart's gnuplot script, which takes the output file as ARG1 and the
// data of chartData() as ARG2.
std::string chartScript(const std::vector<ProgramResult>& results);
std::string chartData(const std::vector<ProgramResult>& results);

}  // namespace compare
