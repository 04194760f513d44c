// Drawing the growth chart of a run with gnuplot.
#pragma once

#include <filesystem>
#include <string>

#include "run_data.h"

namespace growth {

// Size of the chart in pixels.
inline constexpr int kChartWidth = 1200;
inline constexpr int kChartHeight = 900;

// The gnuplot script that draws run: counts (and time, when known) on
// log-log axes, with the references scaled to meet the data at the largest
// N. The script takes the output file as ARG1 and the data file written by
// writeChartData() as ARG2, so no path is ever part of its code.
std::string chartScript(const RunData& run);

// The columns that chartScript() plots: N, compares, swaps, copies per pass,
// seconds, then the four references; NaN where a value is 0 or unknown.
std::string chartData(const RunData& run);

// Draws the chart into output as a PNG, through a temporary file renamed at
// the end, so a failure leaves no file behind. Runs the gnuplot found on
// PATH, without a shell. Returns "" on success, otherwise the reason.
[[nodiscard]] std::string drawChart(const RunData& run,
                                    const std::filesystem::path& output);

}  // namespace growth
