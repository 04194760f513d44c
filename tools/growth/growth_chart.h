// The growth chart of a run: its gnuplot script and data.
#pragma once

#include <string>

#include "run_data.h"

namespace growth {

using tools::Run;

// Size of the chart in pixels.
inline constexpr int kChartWidth = 1200;
inline constexpr int kChartHeight = 900;

// The gnuplot script that draws run: counts (and time, when known) on
// log-log axes, with the references scaled to meet the data at the largest
// N; note, when not empty, goes under the title. The script takes the
// output file as ARG1 and the data of chartData() as ARG2.
std::string chartScript(const Run& run, const std::string& note);

// The columns that chartScript() plots: N, compares, swaps, copies per
// pass, seconds, then the four references; NaN where a value is 0 or
// unknown.
std::string chartData(const Run& run);

}  // namespace growth
