/*
 * Turns a roster into CSV text: a header line, then a line per row, each built as a vector of raw
 * strings that line() joins and field() quotes. The header and the rows are filled separately but
 * walk roster.sizes in the same order, so a column added to one must be added to the other at the
 * same place.
 */
#include <vector>

#include "gnuplot.h"
#include "render.h"
#include "render_text.h"

namespace roster {

namespace {

// A field as RFC 4180 quotes it: in quotes, each quote doubled, when it
// holds a comma, a quote or a line break.
std::string field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string line(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) text += ',';
    text += field(fields[k]);
  }
  return text + "\n";
}

}  // namespace

std::string csvRoster(const Roster& roster) {
  std::vector<std::string> header{
      "submission",   "outcome",        "verdict",     "rule",    "compiles",
      "sizes_passed", "largest_passed", "first_error", "seconds", "from_cache"};
  for (const int64_t N : roster.sizes) {
    // Three columns per size: N = 1000 gives ratio_1000, low_1000 and high_1000.
    std::string at = "_";
    at += std::to_string(N);
    header.push_back("ratio" + at);
    header.push_back("low" + at);
    header.push_back("high" + at);
  }
  std::string text = line(header);
  for (const Row& row : roster.rows) {
    std::vector<std::string> fields{
        row.name,
        std::string(outcomeWord(row.outcome)),
        row.verdict,
        row.rule,
        row.compiles ? "yes" : "no",
        std::to_string(row.sizesPassed),
        std::to_string(row.largestPassed),
        row.buildErrors.empty() ? "" : row.buildErrors.front(),
        tools::exactNumber(row.seconds),
        row.fromCache ? "yes" : "no"};
    for (const int64_t N : roster.sizes) {
      const TimeRatio* found = timeAt(row, N);
      for (const double TimeRatio::*value :
           {&TimeRatio::ratio, &TimeRatio::low, &TimeRatio::high}) {
        // A row without a time at N still gets its three cells, empty, so that later sizes keep
        // their columns.
        fields.push_back(found ? tools::exactNumber(found->*value) : "");
      }
    }
    text += line(fields);
  }
  return text;
}

}  // namespace roster
