// What --explain reads and says: cachegrind's output file, what one element
// of a sort costs by two such counts, the twin's explain and caches lines,
// the table's cell and the summary's reason. The output texts here are
// written out by hand, as cachegrind 3.19 writes them, so that a reader
// that drifts from them fails.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cachegrind.h"
#include "results.h"
#include "twin_lines.h"

namespace {

// A cachegrind output file of a run with its cache and branch simulation.
std::string simulatedOutput(const std::string& summary) {
  return "desc: I1 cache:         32768 B, 64 B, 8-way associative\n"
         "desc: D1 cache:         49152 B, 64 B, 12-way associative\n"
         "desc: LL cache:         536870912 B, 64 B, 2-way associative\n"
         "cmd: timing/sortbench-x --instructions --sizes=64\n"
         "events: Ir I1mr ILmr Dr D1mr DLmr Dw D1mw DLmw Bc Bcm Bi Bim\n"
         "fl=x.cpp\n"
         "fn=main\n"
         "3 1 1 1 0 0 0 0 0 1 0 0 0\n"
         "summary: " +
         summary + "\n";
}

TEST(ExplainTest, ReadsCachegrindsSummaryAndCaches) {
  const auto count = tools::readCachegrindOutput(
      simulatedOutput("1000 2 1 300 40 3 200 8 5 100 30 4 2"));
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(count->events.size(), 13u);
  EXPECT_EQ(count->events.at("Ir"), 1000);
  EXPECT_EQ(count->events.at("D1mw"), 8);
  EXPECT_EQ(count->events.at("Bim"), 2);
  ASSERT_EQ(count->caches.size(), 3u);
  EXPECT_EQ(count->caches[1].name, "D1");
  EXPECT_EQ(count->caches[1].bytes, 49152);
  EXPECT_EQ(count->caches[1].lineBytes, 64);
  EXPECT_EQ(count->caches[1].ways, 12);
  EXPECT_EQ(tools::cachesText(count->caches),
            "I1 32 KiB (64 B lines, 8-way), D1 48 KiB (64 B lines, 12-way), "
            "LL 512 MiB (64 B lines, 2-way)");

  // Without the simulation: the instructions alone, no cache.
  const auto plain = tools::readCachegrindOutput(
      "desc: I1 cache: none\ncmd: x\nevents: Ir\nsummary: 12345\n");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->events.at("Ir"), 12345);
  EXPECT_TRUE(plain->caches.empty());

  struct Bad {
    std::string text;
    std::string error;
  };
  for (const Bad& bad : {
           Bad{"events: Ir\n", "it has no summary line"},
           Bad{"summary: 12\n",
               "its summary line does not hold a number per event"},
           Bad{"events: Ir Dr\nsummary: 12\n",
               "its summary line does not hold a number per event"},
           Bad{"events: Ir\nsummary: 12x\n",
               "its summary line holds '12x', not a count"},
           Bad{"events: Ir\nsummary: -\n",
               "its summary line holds '-', not a count"},
       }) {
    const auto read = tools::readCachegrindOutput(bad.text);
    ASSERT_FALSE(read) << bad.text;
    EXPECT_EQ(read.error(), bad.error) << bad.text;
  }
}

// The body's run less the empty one, over sorts * N elements: each figure
// sums its events (branches: conditional and indirect; first-level: data
// reads and writes; last-level: instructions, data reads and writes).
TEST(ExplainTest, CostsAnElementAsTheDifferenceOfTwoRuns) {
  const auto body = tools::readCachegrindOutput(
      simulatedOutput("9000 10 9 3000 900 90 2000 100 10 1200 330 40 10"));
  const auto empty = tools::readCachegrindOutput(
      simulatedOutput("1000 10 9 1000 100 10 1000 100 10 400 10 40 10"));
  ASSERT_TRUE(body && empty);
  const auto explained = tools::explainedOf(*body, *empty, 4, 2);
  ASSERT_TRUE(explained);
  EXPECT_EQ(*explained, (protocol::Explained{2, 1000, 100, 40, 100, 10}));
  // The empty run can count more: a figure below zero stays so.
  const auto below = tools::explainedOf(*empty, *body, 1, 8);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->instructions, -1000);

  EXPECT_FALSE(tools::explainedOf(*body, *empty, 0, 2));
  EXPECT_FALSE(tools::explainedOf(*body, *empty, 4, 0));
  // A run without the simulation explains nothing.
  const auto plain = tools::readCachegrindOutput("events: Ir\nsummary: 1000\n");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(tools::explainedOf(*body, *plain, 4, 2));
  EXPECT_FALSE(tools::explainedOf(*plain, *plain, 4, 2));
}

TEST(ExplainTest, RunsCachegrindWithTheSimulationOnlyWhenAsked) {
  EXPECT_EQ(tools::cachegrindArguments(true, "out/cg.out"),
            (std::vector<std::string>{"--tool=cachegrind", "--vgdb=no",
                                      "--cache-sim=yes", "--branch-sim=yes",
                                      "--cachegrind-out-file=out/cg.out"}));
  EXPECT_EQ(tools::cachegrindArguments(false, "cg.out"),
            (std::vector<std::string>{"--tool=cachegrind", "--vgdb=no",
                                      "--cache-sim=no",
                                      "--cachegrind-out-file=cg.out"}));
}

TEST(ExplainTest, WritesAndReadsTheTwinsExplainLines) {
  const protocol::Explained explained{64,    117.9,  20.58,
                                      3.977, 0.0629, 0.000122};
  const std::string line = protocol::explainLine(explained);
  EXPECT_EQ(line,
            "N = 64: per element 117.9 instructions, 20.58 branches, 3.977 "
            "mispredicted, 0.0629 D1 misses, 0.000122 LL misses");
  EXPECT_EQ(protocol::readExplainLine(line), explained);
  EXPECT_EQ(protocol::readExplainLine(
                protocol::explainLine({2, -3.5, 0, 0, 1.907e-06, 0})),
            (protocol::Explained{2, -3.5, 0, 0, 1.907e-06, 0}));
  // A figure that four digits would round past the largest double is
  // written whole.
  const protocol::Explained huge{8, 1.7976931348623157e308, 0, 0, 0, 0};
  EXPECT_EQ(protocol::readExplainLine(protocol::explainLine(huge)), huge);
  for (const char* bad : {
           "N = 64: per element 1 instructions, 2 branches, 3 mispredicted, "
           "4 D1 misses",
           "N = 64: per element 1 instructions, 2 branches, 3 mispredicted, "
           "4 D1 misses, 5 LL misses, 6 more",
           "N = 64: per element 1 instructions, 2 branches, 3 mispredicted, "
           "4 LL misses, 5 D1 misses",
           "N = 64: per element x instructions, 2 branches, 3 mispredicted, "
           "4 D1 misses, 5 LL misses",
           "N = 64: per element inf instructions, 2 branches, 3 "
           "mispredicted, 4 D1 misses, 5 LL misses",
           "N = 64: instructions of 256 sorts",
           "N = : per element 1 instructions, 2 branches, 3 mispredicted, 4 "
           "D1 misses, 5 LL misses",
       }) {
    EXPECT_FALSE(protocol::readExplainLine(bad)) << bad;
  }
  const std::string caches = "I1 32 KiB (64 B lines, 8-way)";
  EXPECT_EQ(protocol::cachesLine(caches),
            "sortbench timing: simulated caches I1 32 KiB (64 B lines, 8-way)");
  EXPECT_EQ(protocol::readCachesLine(protocol::cachesLine(caches)), caches);
  EXPECT_FALSE(protocol::readCachesLine("sortbench timing: simulated caches "));
  EXPECT_FALSE(protocol::readCachesLine("sortbench timing: seed 1"));
}

TEST(ExplainTest, ShowsAnElementsCostInATableCell) {
  struct Case {
    double value;
    const char* cell;
  };
  for (const Case& c : {Case{432.47, "432"}, Case{10.54, "10.5"},
                        Case{7.8036, "7.8"}, Case{1234.5, "1234"}, Case{0, "0"},
                        Case{-2.5, "-2.5"}, Case{0.0625, "0.0625"},
                        Case{0.00012, "0.00012"}, Case{1.9073e-06, "0.0000019"},
                        Case{1e-05, "0.00001"}, Case{-3e-07, "-0.0000003"}}) {
    EXPECT_EQ(compare::perElementText(c.value), c.cell) << c.value;
  }
}

// The figures that lean the way the time does, by at least 1.25×, the one
// or two farthest apart first, none of them tiny.
TEST(ExplainTest, SaysWhichFiguresExplainARatio) {
  const protocol::Explained heap{1048576, 432, 76.5, 10.5, 7.8, 1.9};
  const protocol::Explained clean{1048576, 432, 76.5, 10.5, 7.8, 1.9e-06};
  struct Case {
    double ratio;
    protocol::Explained program;
    std::string why;
  };
  for (const Case& c : {
           Case{0.78,
                {1048576, 395, 71.5, 10.9, 1.38, 0.09},
                "0.09 vs 1.9 last-level misses, 1.38 vs 7.8 first-level data "
                "misses per element"},
           Case{0.54,
                {1048576, 137, 29, 8.8, 7.8, 1.9},
                "137 vs 432 instructions, 29 vs 76.5 branches per element"},
           // Slower: the figures that are higher.
           Case{1.3,
                {1048576, 432, 76.5, 21, 7.8, 1.9},
                "21 vs 10.5 mispredicted branches per element"},
           // Faster, but every figure is as high or higher.
           Case{0.9, {1048576, 440, 80, 10.5, 7.8, 1.9}, ""},
           // Apart by less than 1.25×.
           Case{0.9, {1048576, 400, 70, 10, 7, 1.6}, ""},
           // Faster with fewer misses, none where a figure is 0.
           Case{0.5, {1048576, 432, 76.5, 10.5, 7.8, 0}, ""},
           Case{1, {1048576, 100, 10, 1, 1, 0.1}, ""},
           // Misses too few to explain a sort: 13 vs 1.9 in a million.
           Case{1.04,
                {1048576, 432, 76.5, 15.1, 7.8, 1.3e-05},
                "15.1 vs 10.5 mispredicted branches per element"},
       }) {
    EXPECT_EQ(compare::whyFaster(c.ratio, c.program,
                                 c.program.lastLevel < 0.01 ? clean : heap),
              c.why)
        << c.ratio;
  }
}

}  // namespace
