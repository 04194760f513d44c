// The checks column of a comparison: the counted run's checks beside what
// the verdict found at each size, and the sizes the verdict did not reach.
#include <gtest/gtest.h>

#include <string>

#include "markdown.h"
#include "results.h"
#include "verdict_lines.h"

namespace {

using protocol::Rule;

TEST(CompareResultsTest, ChecksCellsSayWhatTheVerdictFoundAndWhereItStopped) {
  compare::ProgramResult result =
      compare::resultAt(compare::Program{}, sweep::sweepSizes());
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
  EXPECT_EQ(result.brokenElsewhere, "");

  // Without a verdict program the cell is the counted run's checks alone;
  // a timing twin's wrong result is said beside them.
  compare::ProgramResult unjudged =
      compare::resultAt(compare::Program{}, sweep::sweepSizes());
  unjudged.sizes[5].checks = "unsorted";
  EXPECT_EQ(compare::checksText(unjudged.sizes[5]), "unsorted");
  unjudged.sizes[5].wrong = "not in order";
  EXPECT_EQ(compare::checksText(unjudged.sizes[5]), "unsorted timing:wrong");
}

// At sizes of its own, a comparison reads the verdict's lines of those
// sizes (on random, named so beside the powers of two); what the verdict
// found on other inputs, small arrays and sizes is kept for the row after
// the sizes, rule by rule, where by where.
TEST(CompareResultsTest, KeepsWhatTheVerdictFoundAwayFromTheSizes) {
  compare::ProgramResult result =
      compare::resultAt(compare::Program{}, {3, 1000, 1024});
  for (compare::SizeResult& size : result.sizes) size.checks = "ok";
  const std::string output =
      protocol::headerLine("by_hand.cpp") + "\n" +
      protocol::sizeLine(3, protocol::problemText(Rule::kOrder, "a[0] = 2"),
                         "values 2, 3, 1") +
      "\n" +
      protocol::sizeLine(100, protocol::problemText(Rule::kOrder, "a[1] = 9"),
                         "certification plateau m=16 copy n=100") +
      "\n" +
      protocol::sizeLine(16, protocol::problemText(Rule::kValues, "a[0] = 1"),
                         "sorted") +
      "\n" + protocol::okLine(1024, 5, 5, 0) + "\n" +
      protocol::okLine(3, 2, 1, 0, "random") + "\n" +
      protocol::sizeLine(1000, protocol::problemText(Rule::kOrder, "a[0] = 7"),
                         "random") +
      "\n" + protocol::failedLine("out of order at N = 3") + "\n";
  compare::addVerdict(result, output, "random", false);
  EXPECT_EQ(compare::checksText(result.sizes[0]), "ok");
  EXPECT_EQ(compare::checksText(result.sizes[1]), "ok verdict:order");
  EXPECT_EQ(compare::checksText(result.sizes[2]), "ok");
  EXPECT_EQ(result.brokenElsewhere,
            "order+values (exhaustive arrays, certification, sorted)");
  // Not the sweep's own data: the counts are not held against the
  // verdict's.
  EXPECT_FALSE(result.sizes[2].countsDiffer);
}

// A label with a | (from a body's path) stays one header cell.
TEST(CompareResultsTest, TablesKeepALabelWithABarInOneCell) {
  compare::InputResults input;
  input.input = "random";
  input.sizes = sweep::sweepSizes();
  for (const char* label : {"a|b", "c"}) {
    compare::ProgramResult result =
        compare::resultAt(compare::Program{}, input.sizes);
    result.program.label = label;
    input.results.push_back(result);
  }
  const std::string report = compare::markdownReport({input}, 1);
  EXPECT_NE(report.find("| N | a\\|b | c |\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("| a|b |"), std::string::npos) << report;
}

}  // namespace
