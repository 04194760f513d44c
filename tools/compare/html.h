// The comparison as one HTML page (--html): the report's blocks, the chart
// as inline SVG, and a player of each program's sort at N = kTraceSize on
// random and on each input compared, from the counted program's --trace.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "report_blocks.h"
#include "report_page.h"
#include "results.h"

namespace compare {

// The size that the players sort.
inline constexpr int kTraceSize = 32;

// What a counted program's --trace wrote on one input: its JSON document,
// or why there is none.
struct Trace {
  std::string label;  // the program's
  std::string input;
  std::string json;
  std::string problem;  // "" when json holds the document
};

// The inputs the players sort: random, then each input compared.
std::vector<std::string> traceInputs(const std::vector<std::string>& inputs);

// Runs each program's --trace on each of traceInputs(inputs), side by
// side, each in a new folder of work, stopped after timeLimit seconds
// (0: a minute).
std::vector<Trace> traceRuns(const std::vector<Program>& programs,
                             const std::vector<std::string>& inputs,
                             double timeLimit, tools::TempFolder& work);

// The page: the blocks, the chart, the players, then footer. Its
// headings go down one level at a time from its h1.
std::string htmlReport(const std::vector<ReportBlock>& blocks,
                       const std::vector<std::string>& labels,
                       const tools::PageCharts& chart,
                       const std::vector<Trace>& traces,
                       const std::string& footer);

}  // namespace compare
