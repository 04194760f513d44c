// A roster's rows from what a task left: the result file and the
// verdict's output. The verdict lines here are written out as the verdict
// says them (taken from its runs), not made with its writers, so that a
// changed line shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows.h"

namespace {

using roster::Outcome;
using roster::Row;
using roster::TaskResult;

// Must stay above the strings that follow: each of them adds to it while the program's static
// objects are built, which goes in the order of their definitions. Alone, it stands for a verdict
// that ended before it judged any array.
const std::string kHeader =
    "verdict on the sort body heap.cpp\n"
    "seed: 1 (--seed 1 sorts the same arrays again)\n";

// Counts as 3 sizes passed, the largest 8: the lines for N = 2, 4 and 8 that name no input. The
// "sorted" line repeats N = 2 and adds nothing, and the sizes of the exhaustive and random lines
// are not counted either.
const std::string kPassed =
    kHeader +
    "exhaustive: ok (46234 permutations of N = 0 … 8 values)\n"
    "sorted: N = 2: ok (1 compares, 0 swaps, 0 copies)\n"
    "N = 2: ok (1 compares, 1 swaps, 0 copies)\n"
    "N = 4: ok (5 compares, 3 swaps, 0 copies)\n"
    "N = 8: ok (19 compares, 11 swaps, 0 copies)\n"
    "random: ok at 8 more sizes (8 other sizes to 63)\n"
    "verdict: passed at all 3 sizes (random)\n"
    "datasheet:\n"
    "  stable: yes (equal values kept their order in 9652 arrays)\n"
    "  in place: not known (its heap and stack were not both measured)\n";

// The unnamed input is ok at N = 2, 4, 16 and 32 and fails at 8. A second line for N = 16 says
// that values changed, which takes 16 away again, so 2, 4 and 32 are left: 3 sizes passed, the
// largest 32.
const std::string kWrongAtThree =
    kHeader +
    "values 2, 3, 1: N = 3: out of order: a[0] = 2 > a[1] = 1; reproduce: "
    "x\n"
    "exhaustive: FAILED in 14165 of 54425 arrays\n"
    "reversed: N = 2: ok (2 compares, 1 swaps, 0 copies)\n"
    "N = 2: ok (2 compares, 1 swaps, 0 copies)\n"
    "N = 4: ok (8 compares, 2 swaps, 0 copies)\n"
    "N = 8: out of order: a[0] = 3 > a[1] = 2; reproduce: x\n"
    "N = 16: ok (59 compares, 14 swaps, 0 copies)\n"
    "N = 16: values changed: 7 became 8; reproduce: x\n"
    "N = 32: ok (215 compares, 43 swaps, 0 copies)\n"
    "random: out of order at 6 sizes, N = 41 … 63\n"
    "verdict: FAILED: out of order at N = 3 (values 2, 3, 1) and on 10 "
    "more inputs\n";

// The last line says FAILED, yet the row is expected as stopped: the limit and its size stand only
// in the problem line, the N and the input in both.
const std::string kMemoryLimit =
    kHeader +
    "N = 2: ok (2 compares, 1 swaps, 0 copies)\n"
    "sorted: N = 64: the body ended the program: stopped: memory limit "
    "(256 MiB); reproduce: x --memory-limit 256M\n"
    "verdict: FAILED: the body ended the program at N = 64 (sorted)\n";

// No size is ok here, so both counts are 0. The array's words come back inside the quoted command
// after "reproduce:", which must not get into the row.
const std::string kForks =
    kHeader +
    "values 1, 2: N = 2: the body ended the program: stopped: process limit "
    "(64); reproduce: x --process-limit 64 --case \"values 1, 2\"\n"
    "verdict: FAILED: the body ended the program at N = 2 (values 1, 2)\n";

// Ended by a signal and not by a limit, so this one stays FAILED, although its last line has the
// same form as that of a body stopped at a limit.
const std::string kCrashes =
    kHeader +
    "N = 2: ok (2 compares, 1 swaps, 0 copies)\n"
    "N = 128: the body ended the program: killed by SIGSEGV (Segmentation "
    "fault); reproduce: x\n"
    "verdict: FAILED: the body ended the program at N = 128\n";

// There is no problem line with a "reproduce:" part here, so the row breaks no named rule. Its
// words join the 2 s of the first line with the N = 64 (equal) that both lines give.
const std::string kNeverReturns =
    kHeader +
    "time limit of 2 s passed while sorting N = 64 (equal)\n"
    "verdict: FAILED: the body did not finish N = 64 (equal)\n";

// A pass cut short: the row is expected to say "(the time limit)" where this line says "(random)".
const std::string kUpTo = kHeader +
                          "N = 2: ok (2 compares, 1 swaps, 0 copies)\n"
                          "verdict: passed up to N = 2 (random)\n";

// The status is the verdict's exit status, which has to agree with its last line: 0 with a passing
// line is a pass, 2 with the same line is not.
TaskResult judged(int status) {
  TaskResult result;
  result.end = TaskResult::End::kJudged;
  result.verdictStatus = status;
  return result;
}

// Takes the limit with its size but without the word "stopped", which the row puts in front: "time
// limit (60 s)" becomes "stopped: time limit (60 s)".
TaskResult stoppedTask(std::string limit) {
  TaskResult result;
  result.end = TaskResult::End::kStopped;
  result.stopped = std::move(limit);
  return result;
}

// An empty stopped means that the compiler itself refused the code. Otherwise it names the limit
// that ended the build, and the row adds it in brackets after "does not compile".
TaskResult brokenBuild(std::vector<std::string> errors, std::string stopped) {
  TaskResult result;
  result.end = TaskResult::End::kDoesNotCompile;
  result.errors = std::move(errors);
  result.stopped = std::move(stopped);
  return result;
}

struct Case {
  // Becomes the end of the test's name, so it must be unique in the list and hold no blanks or
  // punctuation.
  const char* name;
  TaskResult result;
  std::string output;
  // What the verdict wrote on its error stream; the compiler's errors are in result.errors.
  std::string errors;
  Outcome outcome;
  std::string verdict;
  // Empty when no rule is to blame: on a pass, but also at a time limit or when the verdict gave
  // no usable last line.
  std::string rule;
  int64_t sizesPassed;
  int64_t largestPassed;
};

class RowOf : public testing::TestWithParam<Case> {};

TEST_P(RowOf, SaysTheOutcomeInTheRowsWords) {
  const Case& c = GetParam();
  // Every case hands over the same trace, so a row without one shows that rowOf dropped it.
  const Row row =
      roster::rowOf("alice", c.result, c.output, c.errors, "{\"trace\":1}", 2);
  EXPECT_EQ(row.name, "alice");
  EXPECT_EQ(row.outcome, c.outcome);
  EXPECT_EQ(row.verdict, c.verdict);
  EXPECT_EQ(row.rule, c.rule);
  EXPECT_EQ(row.sizesPassed, c.sizesPassed);
  EXPECT_EQ(row.largestPassed, c.largestPassed);
  // A body that failed, crashed or was stopped did compile; a build stopped by a limit counts as
  // not compiling.
  EXPECT_EQ(row.compiles, c.outcome != Outcome::kDoesNotCompile);
  // Only a passed body's trace is played.
  EXPECT_EQ(row.trace.empty(), c.outcome != Outcome::kPassed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowOf,
    testing::Values(
        Case{"Passes", judged(0), kPassed, "", Outcome::kPassed, "passed", "",
             3, 8},
        Case{"PassesUpToASize", judged(0), kUpTo, "", Outcome::kPassed,
             "passed up to N = 2 (the time limit)", "", 1, 2},
        // The first problem line, with its array and N; the sizes of the
        // sweep's own input at which any input broke a rule are not passed.
        Case{"WrongAtThree", judged(1), kWrongAtThree, "", Outcome::kFailed,
             "FAILED: out of order at N = 3 (values 2, 3, 1)", "order", 3, 32},
        Case{"Crashes", judged(1), kCrashes, "", Outcome::kFailed,
             "FAILED: the body ended the program at N = 128", "ended", 1, 2},
        Case{"StoppedByTheMemoryLimit", judged(1), kMemoryLimit, "",
             Outcome::kStopped,
             "stopped: memory limit (256 MiB) at N = 64 (sorted)", "ended", 1,
             2},
        Case{"StoppedByTheProcessLimit", judged(1), kForks, "",
             Outcome::kStopped,
             "stopped: process limit (64) at N = 2 (values 1, 2)", "ended", 0,
             0},
        Case{"StoppedByTheVerdictsTimeLimit", judged(1), kNeverReturns, "",
             Outcome::kStopped, "stopped: time limit (2 s) at N = 64 (equal)",
             "", 0, 0},
        // The task's watchdog stopped a verdict that never ended.
        Case{"StoppedByTheWatchdog", stoppedTask("time limit (60 s)"), kHeader,
             "", Outcome::kStopped, "stopped: time limit (60 s)", "", 0, 0},
        Case{"DoesNotCompile",
             brokenBuild({"alice.cpp:3:1: error: 'x' was not declared"}, ""),
             "", "", Outcome::kDoesNotCompile, "does not compile", "compiles",
             0, 0},
        Case{"BuildStoppedByALimit", brokenBuild({}, "memory limit (2 GiB)"),
             "", "", Outcome::kDoesNotCompile,
             "does not compile (stopped: memory limit (2 GiB))", "compiles", 0,
             0},
        // A verdict that gave no last line: what it said on its errors.
        Case{"VerdictGaveNone", judged(1), kHeader,
             "\nverdict: the sandbox could not start\nmore\n", Outcome::kEnded,
             "ended: the verdict gave none (exit status 1): verdict: the "
             "sandbox could not start",
             "", 0, 0},
        // A passing last line with a failing status is no pass.
        Case{"PassingLineFailingStatus", judged(2), kPassed, "",
             Outcome::kEnded, "ended: the verdict gave none (exit status 2)",
             "", 3, 8}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// Every rule of the verdict is a case of its own for JUnit, held or broken
// by its first line, with the build's and the verdict's own around them.
TEST(RowRules, NameEveryRuleWithTheLineThatBrokeIt) {
  const Row row = roster::rowOf("bob", judged(1), kWrongAtThree, "", "", 2);
  // The 2 are "compiles" in front and "verdict" at the end. The test stops here on a wrong count,
  // since the loop below indexes by it.
  ASSERT_EQ(row.rules.size(), protocol::kRules.size() + 2);
  EXPECT_EQ(row.rules.front().name, "compiles");
  EXPECT_EQ(row.rules.front().failure, "");
  EXPECT_EQ(row.rules.back().name, "verdict");
  // The whole last line is kept here, with the "10 more inputs" that the row's short verdict
  // leaves out.
  EXPECT_EQ(row.rules.back().failure,
            "verdict: FAILED: out of order at N = 3 (values 2, 3, 1) and on "
            "10 more inputs");
  for (size_t i = 0; i < protocol::kRules.size(); ++i) {
    // Shifted by one, past "compiles".
    const roster::RuleOutcome& rule = row.rules[i + 1];
    EXPECT_EQ(rule.name, protocol::kRules[i].name);
    // Three lines of the output are out of order, at N = 3, at N = 8 and in the random sizes; the
    // first one is kept.
    if (rule.name == "order") {
      EXPECT_EQ(rule.failure,
                "values 2, 3, 1: N = 3: out of order: a[0] = 2 > a[1] = 1; "
                "reproduce: x");
    } else if (rule.name == "values") {
      EXPECT_EQ(rule.failure,
                "N = 16: values changed: 7 became 8; reproduce: x");
    } else {
      EXPECT_EQ(rule.failure, "") << rule.name;
    }
  }
}

TEST(RowRules, OfABuildThatFailedAreTheBuildsAlone) {
  const Row row = roster::rowOf(
      "carol", brokenBuild({"carol.cpp:1:1: error: a", "second"}, ""), "", "",
      "", 2);
  // No verdict ran, so neither its rules nor its own entry may show up as held.
  ASSERT_EQ(row.rules.size(), 1u);
  EXPECT_EQ(row.rules[0].failure, "carol.cpp:1:1: error: a");
  // The rule keeps the first error only, the row all of them in order.
  EXPECT_EQ(row.buildErrors,
            (std::vector<std::string>{"carol.cpp:1:1: error: a", "second"}));
}

TEST(RowDatasheet, IsTheVerdictsWithItsWholeOutput) {
  const Row row = roster::rowOf("dan", judged(0), kPassed, "", "", 2);
  ASSERT_EQ(row.datasheet.size(), 2u);
  EXPECT_EQ(row.datasheet[0].field, "stable");
  EXPECT_EQ(row.datasheet[0].value,
            "yes (equal values kept their order in 9652 arrays)");
  EXPECT_EQ(row.datasheet[1].field, "in place");
  EXPECT_EQ(row.verdictOutput, kPassed);
  // A passed verdict breaks no rule.
  for (const roster::RuleOutcome& rule : row.rules) {
    EXPECT_EQ(rule.failure, "") << rule.name;
  }
}

}  // namespace
