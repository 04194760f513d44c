// The growth chart of a run: its gnuplot script and data.
#pragma once

#include <string>
#include <string_view>

#include "gnuplot.h"
#include "run_data.h"

namespace growth {

using tools::Run;

// Size of the chart in pixels.
inline constexpr int kChartWidth = 1200;
inline constexpr int kChartHeight = 900;

// The height of a chart of this many panels (counts, counts per N log2 N,
// time): kChartHeight up to two, 450 more for each further one.
constexpr int chartHeight(int panels) {
  return kChartHeight + 450 * (panels > 2 ? panels - 2 : 0);
}

// The gnuplot script that draws run, titled with its sort (the name the
// user gave it, or the harness's mySort) and input:
// counts, the counts per N log2 N, and time when known, on log-log axes, with
// the references scaled to meet the data at the largest N; note, when not
// empty, goes under the title. The script takes the output file as ARG1 and the
// data of chartData() as ARG2.
// For a page (shape kPage or kPhone) the chart is as wide as
// tools::kPageChartWidth or tools::kPhoneChartWidth, and on a phone each
// panel has its key below it.
std::string chartScript(const Run& run, const std::string& note,
                        std::string_view sort = "mySort",
                        tools::ChartShape shape = tools::ChartShape::kFile);

// The columns that chartScript() plots: N, compares, swaps, copies per
// pass, seconds, then the four references; NaN where a value is 0 or
// unknown.
std::string chartData(const Run& run);

}  // namespace growth
