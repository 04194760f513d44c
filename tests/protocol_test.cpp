// What the programs say to each other: every line a program writes is read
// back as what it means, and nothing else is.
#include <gtest/gtest.h>

#include <tuple>

#include "verdict_lines.h"
#include "version_text.h"

namespace {

using protocol::Rule;
using Kind = protocol::VerdictLine::Kind;

TEST(ProtocolTest, KnowsAProgramAndItsTwinByTheirVersion) {
  const std::string counted = protocol::versionText(
      "sortbench-heap_sort", "1.2.0", "examples/heap_sort.cpp", false);
  EXPECT_EQ(counted,
            "sortbench-heap_sort 1.2.0\nsort body: examples/heap_sort.cpp\n");
  const auto body = protocol::readSortBody(counted);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->body, "examples/heap_sort.cpp");
  EXPECT_FALSE(body->timingTwin);
  const auto twin = protocol::readSortBody(protocol::versionText(
      "sortbench-heap_sort", "1.2.0", "examples/heap_sort.cpp", true));
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin->body, "examples/heap_sort.cpp");
  EXPECT_TRUE(twin->timingTwin);
  // Any file name is a program's, a line feed in it too.
  for (const char* name : {"heap\nsort", "\n", "a\nsort body: b\n"}) {
    const auto named = protocol::readSortBody(
        protocol::versionText(name, "1.2.0", "examples/heap_sort.cpp", true));
    ASSERT_TRUE(named) << name;
    EXPECT_EQ(named->body, "examples/heap_sort.cpp") << name;
    EXPECT_TRUE(named->timingTwin) << name;
  }
  for (const char* other :
       {"", "echo\n", "prog 1.0\n", "prog 1.0\nsort body: \n",
        "prog 1.0\nbody: x.cpp\n", "prog 1.0\nsort body: x.cpp",
        "prog 1.0\nsort body: x.cpp\nmore\n"}) {
    EXPECT_FALSE(protocol::readSortBody(other)) << other;
  }
}

TEST(ProtocolTest, ReadsBackEveryLineOfAVerdict) {
  struct Case {
    std::string line;
    Kind kind;
    std::string input;
    int64_t N;
  };
  std::vector<Case> cases{
      {protocol::headerLine("examples/heap_sort.cpp"), Kind::kHeader, "", 0},
      {protocol::seedLine(18446744073709551615U), Kind::kSeed, "", 0},
      {protocol::seedLine(0), Kind::kSeed, "", 0},
      {protocol::okLine(64, 569, 329, 0), Kind::kOk, "", 64},
      {protocol::okLine(64, 63, 0, 0, "sorted"), Kind::kOk, "sorted", 64},
      {protocol::sizeLine(4, protocol::skippedText("too long")), Kind::kSkipped,
       "", 4},
      {protocol::warningLine("sorted", "quadratic on this input"),
       Kind::kWarning, "sorted", 0},
      {protocol::certificationLine(0, 1260, 1260), Kind::kCertification, "", 0},
      {protocol::certificationLine(3, 1260, 1260), Kind::kCertification, "", 0},
      {protocol::timeLimitLine(600, 4), Kind::kTimeLimit, "", 4},
      {protocol::timeLimitLine(600, 4, "organ_pipe"), Kind::kTimeLimit,
       "organ_pipe", 4},
      {protocol::exhaustiveLine(0, 9, 9, "9 arrays"), Kind::kExhaustive, "", 0},
      {protocol::exhaustiveLine(2, 9, 9, ""), Kind::kExhaustive, "", 0},
      {protocol::okMoreLine("sorted", 99, "N = 0 … 33"), Kind::kOkMore,
       "sorted", 0},
      {protocol::repeatedLine("sorted", Rule::kOrder, 3, 35, 4095),
       Kind::kRepeated, "sorted", 35},
      {protocol::repeatedLine("", Rule::kPastEnd, 2, 3, 5), Kind::kRepeated, "",
       3},
      {protocol::bodyLine("verdict: passed at all 20 sizes"), Kind::kBody, "",
       0},
      {protocol::bodyLine("N = 8: ok (1 compares, 0 swaps, 0 copies)"),
       Kind::kBody, "", 0},
      {protocol::passedLine("at all 20 sizes"), Kind::kPassed, "", 0},
      {protocol::passedUpToLine("N = 4"), Kind::kPassedUpTo, "", 0},
      {protocol::passedLine(std::string(protocol::kReferenceNote) +
                            "at all 20 sizes"),
       Kind::kPassed, "", 0},
      {protocol::passedLine(std::string(protocol::kReferenceNote) +
                            "up to N = 4"),
       Kind::kPassedUpTo, "", 0},
      {protocol::failedLine("out of order at N = 2"), Kind::kFailed, "", 0},
      // Nothing failed, and nothing was checked: the time limit passed
      // first; as a passing line up to a size, the verdict exits with 0.
      {"verdict: nothing checked: the time limit of 1 s passed before the "
       "first size",
       Kind::kPassedUpTo, "", 0},
      {protocol::nothingCheckedLine(0.5, true), Kind::kPassedUpTo, "", 0},
  };
  for (const protocol::RuleText& rule : protocol::kRules) {
    cases.push_back(
        {protocol::sizeLine(1048576, protocol::problemText(rule.rule, "x")),
         Kind::kProblem, "", 1048576});
    cases.push_back({protocol::sizeLine(1023, protocol::problemText(rule.rule),
                                        "certification plateau m=16 copy "
                                        "n=1023"),
                     Kind::kProblem, "certification plateau m=16 copy n=1023",
                     1023});
  }
  for (const Case& c : cases) {
    const auto read = protocol::readVerdictLine(c.line);
    ASSERT_TRUE(read) << c.line;
    EXPECT_EQ(read->kind, c.kind) << c.line;
    EXPECT_EQ(read->input, c.input) << c.line;
    EXPECT_EQ(read->N, c.N) << c.line;
  }
  // The seed is read back whole; a line that only starts like the seed's
  // is not one.
  EXPECT_EQ(
      protocol::readVerdictLine(protocol::seedLine(9007199254740993U))->seed,
      9007199254740993U);
  for (const char* garbled :
       {"seed: 12", "seed: 12 (--seed 13 sorts the same arrays again)",
        "seed: -1 (--seed -1 sorts the same arrays again)"}) {
    EXPECT_FALSE(protocol::readVerdictLine(garbled)) << garbled;
  }
  // A reference says so, and its rule of a repeated line is read.
  EXPECT_TRUE(protocol::readVerdictLine(
                  protocol::passedLine(std::string(protocol::kReferenceNote) +
                                       "at all 20 sizes"))
                  ->reference);
  EXPECT_FALSE(
      protocol::readVerdictLine(protocol::passedLine("at all 20 sizes"))
          ->reference);
  EXPECT_EQ(protocol::nothingCheckedLine(0.5, true),
            "verdict: nothing checked as a reference (moves not counted): the "
            "time limit of 0.5 s passed before the first size");
  EXPECT_TRUE(protocol::readVerdictLine(protocol::nothingCheckedLine(0.5, true))
                  ->reference);
  EXPECT_FALSE(protocol::readVerdictLine(protocol::nothingCheckedLine(1, false))
                   ->reference);
  // So does a sort that compares nothing, alone, beside a reference, up
  // to a size and where nothing was checked; the tools read each as
  // passing and as what it is.
  struct Declared {
    std::string line;
    protocol::VerdictLine::Kind kind;
    bool reference;
  };
  const std::string nonComparison(protocol::kNonComparisonNote);
  const std::vector<Declared> declared{
      {protocol::passedLine(nonComparison + "at all 20 sizes"),
       protocol::VerdictLine::Kind::kPassed, false},
      {protocol::passedLine(nonComparison + "up to N = 4096 (random)"),
       protocol::VerdictLine::Kind::kPassedUpTo, false},
      {protocol::passedLine(std::string(protocol::kReferenceNote) +
                            nonComparison + "at all 20 sizes"),
       protocol::VerdictLine::Kind::kPassed, true},
      {protocol::nothingCheckedLine(1, false, true),
       protocol::VerdictLine::Kind::kPassedUpTo, false},
      {protocol::nothingCheckedLine(1, true, true),
       protocol::VerdictLine::Kind::kPassedUpTo, true},
  };
  for (const Declared& d : declared) {
    const auto read = protocol::readVerdictLine(d.line);
    ASSERT_TRUE(read) << d.line;
    EXPECT_EQ(read->kind, d.kind) << d.line;
    EXPECT_TRUE(read->nonComparison) << d.line;
    EXPECT_EQ(read->reference, d.reference) << d.line;
  }
  EXPECT_EQ(protocol::nothingCheckedLine(1, false, true),
            "verdict: nothing checked as a non-comparison sort (comparisons "
            "not bounded): the time limit of 1 s passed before the first "
            "size");
  EXPECT_FALSE(
      protocol::readVerdictLine(protocol::passedLine("at all 20 sizes"))
          ->nonComparison);
  EXPECT_EQ(protocol::readVerdictLine(
                protocol::repeatedLine("zipf", Rule::kWrites, 2, 4, 8))
                ->rule,
            Rule::kWrites);
  EXPECT_EQ(protocol::readVerdictLine(protocol::bodyLine("hello"))->text,
            "hello");
  const auto ok = protocol::readVerdictLine(protocol::okLine(64, 569, 329, 7));
  EXPECT_EQ(std::tuple(ok->compares, ok->swaps, ok->copies),
            std::tuple(569, 329, 7));
  EXPECT_EQ(
      protocol::readVerdictLine(protocol::headerLine("my sort.cpp"))->text,
      "my sort.cpp");
  EXPECT_EQ(protocol::readVerdictLine(
                protocol::sizeLine(8, protocol::problemText(Rule::kRand, "")))
                ->rule,
            Rule::kRand);
  // A rule's words reworded, or a line of some other program, is not read
  // as anything.
  for (const char* other :
       {"N = 8: out-of-order: a[0] = 2 > a[1] = 1", "N = x: ok (1 compares)",
        "N = 8: ok (1 compares, 2 swaps)", "N = 8 ok",
        "time limit of 6 s passed while sorting N = 4x", "sorted: N = 8",
        ": N = 8: ok (1 compares, 0 swaps, 0 copies)", "warning: no input",
        "Segmentation fault", ""}) {
    EXPECT_FALSE(protocol::readVerdictLine(other)) << other;
  }
}

}  // namespace
