// The summary that opens a comparison's report, on results made here with
// known ratios: where each program is fastest, how each compares with the
// first, where one overtakes another, which failed a check and which are
// references.
#include <gtest/gtest.h>

#include <vector>

#include "analysis.h"
#include "summary.h"

namespace {

const std::vector<int64_t> kSizes{2, 4, 8, 16, 32, 64};
constexpr int kRounds = 14;

// A program that takes small times the first's at N <= 8 and large times
// it above, in every round; the rounds drift together.
compare::ProgramResult programAt(const char* label, double small,
                                 double large) {
  compare::ProgramResult result = compare::resultAt(compare::Program{}, kSizes);
  result.program.label = label;
  result.timingRuns = kRounds;
  for (compare::SizeResult& size : result.sizes) {
    const double factor = size.N <= 8 ? small : large;
    for (int r = 0; r < kRounds; ++r) {
      const double round =
          1e-9 * static_cast<double>(size.N) * factor * (1 + 0.01 * (r % 4));
      size.rounds.emplace_back(std::vector<double>{round, round * 1.01});
    }
  }
  return result;
}

TEST(CompareSummaryTest, SaysWhereEachProgramIsFastestAndWhatFailed) {
  std::vector<compare::ProgramResult> results{programAt("base", 1, 1),
                                              programAt("quick", 1.5, 0.7),
                                              programAt("merge", 1.2, 0.9)};
  results[1].verdictNote = "FAILED: out of order at N = 3 (values 2, 3, 1)";
  results[1].sizes[1].verdict = "order";
  results[2].reference = true;
  results[0].nonComparison = true;
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  EXPECT_EQ(compare::summaryLines(results, analysis),
            "- quick against base: 0.700× (0.700–0.700) over N = 64, "
            "significant\n"
            "- merge against base: 0.900× (0.900–0.900) over N = 64, "
            "significant\n"
            "- fastest: base at every N up to 8; quick at every N from 16 up "
            "(0.7× base)\n"
            "- quick against base: 1.5× (slower) at every N up to 8, 1.500× "
            "(1.500–1.500) pooled; 0.7× (faster) at every N from 16 up, "
            "0.700× (0.700–0.700) pooled\n"
            "- merge against base: 1.2× (slower) at every N up to 8, 1.200× "
            "(1.200–1.200) pooled; 0.9× (faster) at every N from 16 up, "
            "0.900× (0.900–0.900) pooled\n"
            "- quick overtakes merge from N = 16\n"
            "- quick failed: its verdict (order)\n"
            "- merge is a reference (moves not counted)\n"
            "- base is a non-comparison sort (comparisons not bounded)\n");

  // The same program twice cannot be told apart from itself; with too few
  // rounds for any test, the estimates are said as such.
  std::vector<compare::ProgramResult> same{programAt("base", 1, 1),
                                           programAt("again", 1, 1)};
  for (compare::SizeResult& size : same[1].sizes) {
    for (size_t r = 0; r < size.rounds.size(); ++r) {
      for (double& s : *size.rounds[r]) s *= r % 2 == 0 ? 1.001 : 0.999;
    }
  }
  EXPECT_EQ(compare::summaryLines(same, compare::analyse(same)),
            "- again against base: 1.000× (0.999–1.001) over N = 64, not told "
            "apart\n"
            "- too close to call the fastest: base and again at every N\n"
            "- again against base: not told apart at every N (~1×, 1.000× "
            "(0.999–1.001) pooled)\n"
            "- no program failed a check\n");
}

// Against the first program the table's corrected test decides who is
// fastest, as in the lines below it: a ratio whose own interval lies above
// 1, yet is not significant over the table's tests, is not a win.
TEST(CompareSummaryTest, CallsNoWinnerTheTableCannotTellApart) {
  std::vector<compare::ProgramResult> results{programAt("base", 1, 1),
                                              programAt("again", 1, 1)};
  for (compare::SizeResult& size : results[1].sizes) {
    for (size_t r = 0; r < size.rounds.size(); ++r) {
      for (double& s : *size.rounds[r]) s *= r % 3 == 0 ? 0.995 : 1.01;
    }
  }
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  const compare::RatioSummary& ratio = *analysis[1][0].ratio;
  ASSERT_GT(ratio.low, 1);
  ASSERT_FALSE(ratio.significant());
  // The one pooled test, corrected over the one pair, finds what the
  // table's tests, corrected over its six sizes, do not.
  EXPECT_EQ(compare::summaryLines(results, analysis),
            "- again against base: 1.002× (1.002–1.010) over N = 64, "
            "significant\n"
            "- too close to call the fastest: base and again at every N\n"
            "- again against base: not told apart at every N (~1×, 1.002× "
            "(1.002–1.010) pooled)\n"
            "- no program failed a check\n");
}

// With fewer rounds than one pooled test needs, the pooled figure stands
// alone, and the line says how many rounds its test needs.
TEST(CompareSummaryTest, SaysWhenThePooledTestHasTooFewRounds) {
  std::vector<compare::ProgramResult> results{programAt("base", 1, 1),
                                              programAt("quick", 1.5, 0.7)};
  for (compare::ProgramResult& result : results) {
    result.timingRuns = 4;
    for (compare::SizeResult& size : result.sizes) size.rounds.resize(4);
  }
  const std::string lines =
      compare::summaryLines(results, compare::analyse(results));
  EXPECT_TRUE(lines.starts_with(
      "- quick against base: 0.700× (0.700–0.700) over N = 64, too few "
      "rounds for its test (-r 5)\n"))
      << lines;
}

TEST(CompareSummaryTest, NamesStretchesOfSizes) {
  EXPECT_EQ(compare::sizesRange(kSizes, 0, 5), "every N");
  EXPECT_EQ(compare::sizesRange(kSizes, 0, 2), "every N up to 8");
  EXPECT_EQ(compare::sizesRange(kSizes, 3, 5), "every N from 16 up");
  EXPECT_EQ(compare::sizesRange(kSizes, 1, 3), "N = 4 … 16");
  EXPECT_EQ(compare::sizesRange(kSizes, 2, 2), "N = 8");
  EXPECT_EQ(compare::threeDigits(0.52345), "0.523");
  EXPECT_EQ(compare::threeDigits(482519.7), "482520");
}

}  // namespace

// With --explain's figures, the summary says which of them lean the way a
// program's time against the first does, at the largest size where both
// were explained; nothing for a program none of whose figures does.
namespace {

TEST(CompareSummaryTest, ExplainsARatioByTheFiguresPerElement) {
  std::vector<compare::ProgramResult> results{programAt("heap", 1, 1),
                                              programAt("merge", 1, 0.78),
                                              programAt("same", 1, 0.9)};
  for (compare::SizeResult& size : results[0].sizes) {
    size.explained = protocol::Explained{size.N, 432, 76.5, 10.5, 7.8, 1.9};
  }
  // merge's figures at N = 32 only: the line is of that size.
  results[1].sizes[4].explained =
      protocol::Explained{32, 395, 71.5, 10.9, 1.38, 0.09};
  results[2].sizes[5].explained =
      protocol::Explained{64, 440, 80, 10.5, 7.8, 1.9};
  const std::string summary =
      compare::summaryLines(results, compare::analyse(results));
  EXPECT_NE(summary.find("\n- merge 0.78× heap at N = 32: 0.09 vs 1.9 "
                         "last-level misses, 1.38 vs 7.8 first-level data "
                         "misses per element\n"),
            std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("- same 0.9× heap at"), std::string::npos) << summary;

  // A ratio whose interval holds 1 is not explained, whatever the figures.
  std::vector<compare::ProgramResult> close{programAt("heap", 1, 1),
                                            programAt("again", 1, 1)};
  for (compare::SizeResult& size : close[1].sizes) {
    for (size_t r = 0; r < size.rounds.size(); ++r) {
      for (double& s : *size.rounds[r]) s *= r % 2 == 0 ? 0.98 : 1.01;
    }
  }
  for (compare::ProgramResult& result : close) {
    for (compare::SizeResult& size : result.sizes) {
      size.explained = results[&result == &close[0] ? 0 : 1].sizes[4].explained;
    }
  }
  close[0].sizes[5].explained = results[0].sizes[5].explained;
  close[1].sizes[5].explained = results[1].sizes[4].explained;
  const std::string unexplained =
      compare::summaryLines(close, compare::analyse(close));
  EXPECT_NE(unexplained.find("- again against heap: 0.995×"), std::string::npos)
      << unexplained;
  EXPECT_EQ(unexplained.find(" per element"), std::string::npos) << unexplained;

  // Without figures, no such line.
  for (compare::SizeResult& size : results[0].sizes) size.explained.reset();
  EXPECT_EQ(compare::summaryLines(results, compare::analyse(results))
                .find(" per element"),
            std::string::npos);
}

}  // namespace
