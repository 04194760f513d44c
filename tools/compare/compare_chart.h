// The chart of a comparison: compares per program (log-log and per
// N log2 N), the twins' times on log-log axes, and the time ratio to the
// first program on an axis that fits the ratios, significant ones filled.
#pragma once

#include <string>
#include <vector>

#include "analysis.h"
#include "gnuplot.h"

namespace compare {

// The chart's gnuplot script, which takes the output file as ARG1 and the
// data of chartData() as ARG2: a panel of each kind that has data. With
// several inputs, a grid of a row per input with a panel of each kind:
// compares per N log2 N, so that an input that makes a program quadratic
// stands out, the times and the ratios.
// A chart for a page (shape kPage or kPhone) is as wide as
// tools::kPageChartWidth or tools::kPhoneChartWidth; on a phone its panels
// are one above the other, their key below each, also with several
// inputs.
std::string chartScript(const std::vector<AnalysedInput>& inputs,
                        tools::ChartShape shape = tools::ChartShape::kFile);
std::string chartData(const std::vector<AnalysedInput>& inputs);

}  // namespace compare
