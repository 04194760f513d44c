// What the programs say to each other: every line a program writes is read
// back as what it means, and nothing else is.
#include "protocol.h"

#include <gtest/gtest.h>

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
  for (const char* other :
       {"", "echo\n", "prog 1.0\n", "prog 1.0\nsort body: \n",
        "prog 1.0\nbody: x.cpp\n"}) {
    EXPECT_FALSE(protocol::readSortBody(other)) << other;
  }
}

TEST(ProtocolTest, ReadsBackEveryLineOfAVerdict) {
  struct Case {
    std::string line;
    Kind kind;
    int64_t N;
  };
  std::vector<Case> cases{
      {protocol::headerLine("examples/heap_sort.cpp"), Kind::kHeader, 0},
      {protocol::okLine(64, 569, 329, 0), Kind::kOk, 64},
      {protocol::timeLimitLine(600, 4), Kind::kTimeLimit, 4},
      {protocol::passedLine(20), Kind::kPassed, 0},
      {protocol::failedLine("2, 4"), Kind::kFailed, 0},
      {std::string(protocol::kUnfinishedLine), Kind::kFailed, 0},
  };
  for (const protocol::RuleText& rule : protocol::kRules) {
    cases.push_back(
        {protocol::sizeLine(1048576, protocol::problemText(rule.rule, "x")),
         Kind::kProblem, 1048576});
  }
  for (const Case& c : cases) {
    const auto read = protocol::readVerdictLine(c.line);
    ASSERT_TRUE(read) << c.line;
    EXPECT_EQ(read->kind, c.kind) << c.line;
    EXPECT_EQ(read->N, c.N) << c.line;
  }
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
        "N = 8 ok", "time limit of 6 s passed while sorting N = 4x",
        "Segmentation fault", ""}) {
    EXPECT_FALSE(protocol::readVerdictLine(other)) << other;
  }
}

}  // namespace
