// The checks column of a comparison: the counted run's checks beside what
// the verdict found at each size, and the sizes the verdict did not reach.
#include <gtest/gtest.h>

#include <string>

#include "markdown.h"
#include "protocol.h"
#include "results.h"

namespace {

using protocol::Rule;

TEST(CompareResultsTest, ChecksCellsSayWhatTheVerdictFoundAndWhereItStopped) {
  compare::ProgramResult result;
  for (compare::SizeResult& size : result.sizes) size.checks = "ok";
  const std::string output =
      protocol::headerLine("by_hand.cpp") + "\n" +
      protocol::okLine(2, 1, 0, 0) + "\n" +
      protocol::sizeLine(4, protocol::problemText(Rule::kWrites, ": 3")) +
      "\n" + protocol::sizeLine(8, protocol::skippedText("too slow")) + "\n" +
      protocol::failedLine("writes outside arrSwap/myCopy at N = 4") + "\n";
  compare::addVerdict(result, output);

  EXPECT_EQ(compare::checksText(result.sizes[0]), "ok");
  EXPECT_EQ(
      compare::checksText(result.sizes[1]),
      "ok verdict:" + std::string(protocol::ruleText(Rule::kWrites).name));
  EXPECT_EQ(compare::checksText(result.sizes[2]), "ok verdict:not reached");
  EXPECT_EQ(compare::checksText(result.sizes[19]), "ok verdict:not reached");
  EXPECT_EQ(result.verdictNote,
            "FAILED: writes outside arrSwap/myCopy at N = 4");

  // Without a verdict program the cell is the counted run's checks alone.
  compare::ProgramResult unjudged;
  unjudged.sizes[5].checks = "unsorted";
  EXPECT_EQ(compare::checksText(unjudged.sizes[5]), "unsorted");
}

// A label with a | (from a body's path) stays one header cell.
TEST(CompareResultsTest, TablesKeepALabelWithABarInOneCell) {
  compare::InputResults input;
  input.input = "random";
  for (const char* label : {"a|b", "c"}) {
    compare::ProgramResult result;
    result.program.label = label;
    input.results.push_back(result);
  }
  const std::string report = compare::markdownReport({input}, 1);
  EXPECT_NE(report.find("| N | a\\|b | c |\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("| a|b |"), std::string::npos) << report;
}

}  // namespace
