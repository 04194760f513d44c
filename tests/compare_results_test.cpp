// The checks column of a comparison: the counted run's checks beside what
// the verdict found at each size, and the sizes the verdict did not reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown.h"
#include "report_blocks.h"
#include "results.h"
#include "run_data.h"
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

  // A sort that passed as one that compares nothing is labelled so.
  compare::ProgramResult radix =
      compare::resultAt(compare::Program{}, sweep::sweepSizes());
  for (compare::SizeResult& size : radix.sizes) size.checks = "ok";
  compare::addVerdict(radix, protocol::headerLine("radix.cpp") + "\n" +
                                 protocol::okLine(2, 0, 0, 8) + "\n" +
                                 protocol::passedLine(
                                     std::string(protocol::kNonComparisonNote) +
                                     "at all 20 sizes") +
                                 "\n");
  EXPECT_TRUE(radix.nonComparison);
  EXPECT_EQ(compare::checksText(radix.sizes[0]), "ok non-comparison");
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
  const std::vector<compare::InputResults> inputs{input};
  const std::string report = compare::markdownOf(
      compare::reportBlocks(compare::analyseInputs(inputs), 1));
  EXPECT_NE(report.find("| N | a\\|b | c |\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("| a|b |"), std::string::npos) << report;
}

// Instructions per sort below zero, where the whole run of empty sorts
// counted more than the body's, are said as such in the table, never
// shown as 0; the others as whole numbers.
TEST(CompareResultsTest, SaysInstructionsBelowTheEmptySortsCost) {
  struct Case {
    double perSort;
    std::string cell;
  };
  const std::vector<Case> cases{
      {1234.4, "1234"},
      {64, "64"},
      {0, "0"},
      {-12.4, "below the empty sort's cost (by 12 per sort)"},
      {-0.25, "below the empty sort's cost (by 0.25 per sort)"},
      {-1288, "below the empty sort's cost (by 1288 per sort)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare::instructionsText(c.perSort), c.cell) << c.perSort;
  }
  compare::InputResults input;
  input.input = "random";
  input.sizes = {2, 4};
  compare::ProgramResult result =
      compare::resultAt(compare::Program{}, input.sizes);
  result.program.label = "p";
  result.instructionsNote = "counted";
  result.sizes[0].instructions = -3;
  result.sizes[1].instructions = 40;
  input.results.push_back(result);
  const std::vector<compare::InputResults> inputs{input};
  const std::string report = compare::markdownOf(
      compare::reportBlocks(compare::analyseInputs(inputs), 1));
  EXPECT_NE(report.find("| 2 | below the empty sort's cost (by 3 per sort) |"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("| 4 | 40 |"), std::string::npos) << report;
}

// A counted run stopped at the time limit after some sizes, and a verdict
// that reached none: the counts, the checks and the notes agree on the
// sizes the counted run reached, and so do the fits.
TEST(CompareResultsTest, CountsChecksAndNotesAgreeOnTheSizesReached) {
  for (const size_t reached : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE(reached);
    compare::InputResults input;
    input.input = "random";
    input.sizes = sweep::sweepSizes();
    compare::ProgramResult result =
        compare::resultAt(compare::Program{}, input.sizes);
    result.program.label = "p";
    tools::Run run;
    for (size_t k = 0; k < reached; ++k) {
      tools::Pass pass;
      pass.N = input.sizes[k];
      pass.compares = 3 * pass.N;
      run.passes.push_back(pass);
    }
    compare::addCountedRun(result, run);
    result.endings.push_back(
        "stopped at the time limit of 1e-300 s " +
        (reached == 0
             ? std::string("before N = 2")
             : "after N = " + std::to_string(input.sizes[reached - 1])));
    result.notReached = "not reached in 1e-300 s";
    compare::addVerdict(
        result, protocol::headerLine("by_hand.cpp") + "\n" +
                    protocol::passedUpToLine("N = 0 (random at no size)") +
                    "\n");
    input.results.push_back(result);
    const std::vector<compare::InputResults> inputs{input};
    const std::string report = compare::markdownOf(
        compare::reportBlocks(compare::analyseInputs(inputs), 1));

    for (size_t k = 0; k < input.sizes.size(); ++k) {
      const std::string N = std::to_string(input.sizes[k]);
      const std::string compares =
          k < reached ? std::to_string(3 * input.sizes[k]) : result.notReached;
      const std::string checks =
          k < reached ? "ok verdict:not reached" : result.notReached;
      const size_t table = report.find("### compares per pass");
      const size_t checksTable = report.find("### checks");
      EXPECT_NE(report.find("\n| " + N + " | " + compares + " |\n", table),
                std::string::npos)
          << N;
      EXPECT_LT(report.find("\n| " + N + " | " + compares + " |\n", table),
                checksTable)
          << N;
      EXPECT_NE(report.find("\n| " + N + " | " + checks + " |\n", checksTable),
                std::string::npos)
          << N;
    }
    EXPECT_EQ(report.find("- checks: ok at every size reached\n") !=
                  std::string::npos,
              reached > 0)
        << report;
    EXPECT_EQ(report.find("- checks: none made: no counted run reached a "
                          "size\n") != std::string::npos,
              reached == 0)
        << report;
    EXPECT_EQ(
        report.find("no size was reached: nothing to fit") != std::string::npos,
        reached == 0)
        << report;
  }
}

}  // namespace

// The datasheet after a passing verdict's last line is kept field by
// field; a failed verdict, or one cut before its last line, says nothing
// of the kind of sort, even where datasheet lines came before.
TEST(CompareResultsTest, KeepsTheDatasheetOfAPassingVerdictOnly) {
  const std::vector<protocol::DatasheetField> sheet{
      {"stable", "yes (10242 arrays)"},
      {"extra memory",
       "heap ~ N (4.0 MiB at N = 2097151); stack ~ log N (1.8 KiB at N = "
       "2097151) on random"},
      {"extra memory at most",
       "heap ~ N (4.0 MiB at N = 2097151); stack ~ log N (1.8 KiB at N = "
       "2097151) on random"},
      {"in place", "no (heap ~ N)"},
      {"adaptive",
       "sorted 0.07×, reversed 0.52× the compares of random at N = 2^14; "
       "moves: sorted 0.00×, reversed 1.00×"},
      {"worst input found",
       "adversary, compares ~ N log N (1.05× random's at N = 2^14)"}};
  std::string block = std::string(protocol::kDatasheetStart) + "\n";
  for (const protocol::DatasheetField& field : sheet) {
    block += protocol::datasheetLine(field) + "\n";
  }
  const std::string start = protocol::headerLine("merge.cpp") + "\n" +
                            protocol::okLine(2, 1, 0, 2) + "\n";

  compare::Program program;
  program.verdict = "sortbench-merge";
  compare::ProgramResult passed = compare::resultAt(program, {2});
  compare::addVerdict(
      passed, start + protocol::passedLine("at all 20 sizes") + "\n" + block);
  EXPECT_EQ(passed.verdictNote, "passed at all 20 sizes");
  ASSERT_EQ(passed.datasheet.size(), sheet.size());
  for (size_t f = 0; f < sheet.size(); ++f) {
    EXPECT_EQ(passed.datasheet[f].field, sheet[f].field);
    EXPECT_EQ(compare::datasheetValue(passed, sheet[f].field), sheet[f].value);
  }
  EXPECT_EQ(compare::noDatasheetReason(passed), "");
  EXPECT_EQ(compare::datasheetSummary(passed),
            "stable: yes, in place: no (heap ~ N), adaptive: sorted 0.07×, "
            "worst input found: adversary, compares ~ N log N");

  struct Case {
    const char* what;
    std::string output;
    const char* reason;
  };
  const Case cases[] = {
      {"failed",
       start + protocol::failedLine("out of order at N = 4") + "\n" + block,
       "its verdict failed"},
      {"cut before its last line", start + block, "its verdict did not finish"},
      {"passed without a datasheet",
       start + protocol::passedLine("at all 20 sizes") + "\n",
       "its verdict gave none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    compare::ProgramResult result = compare::resultAt(program, {2});
    result.datasheet = sheet;  // from an earlier reading: not kept
    compare::addVerdict(result, c.output);
    EXPECT_TRUE(result.datasheet.empty());
    EXPECT_EQ(compare::datasheetValue(result, "stable"), "");
    EXPECT_EQ(compare::noDatasheetReason(result), c.reason);
    EXPECT_EQ(compare::datasheetSummary(result),
              std::string("datasheet not known (") + c.reason + ")");
  }
  // Fields the verdict could not tell say so, without their reasons cut.
  compare::ProgramResult unmeasured = compare::resultAt(program, {2});
  unmeasured.datasheet = {
      {"stable", "yes (8562 arrays)"},
      {"extra memory at most", "heap not measured; stack not measured"},
      {"in place", "not known (its heap and stack were not both measured)"},
      {"adaptive",
       "not known (random and the presorted inputs, all of them, "
       "were not sorted at one size)"},
      {"worst input found", "not known (no size, of any input)"}};
  EXPECT_EQ(compare::datasheetSummary(unmeasured),
            "stable: yes, in place: not known (heap not measured), adaptive: "
            "not known, worst input found: not known");
  compare::ProgramResult none = compare::resultAt(compare::Program{}, {2});
  EXPECT_EQ(compare::datasheetSummary(none),
            "datasheet not known (no verdict program)");
}
