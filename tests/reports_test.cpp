#include "reports.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "sort_kernel.h"

namespace {

// Sends std::cout into a string for the life of a test and gives the stream
// back with its default format.
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::cout.copyfmt(std::ios(nullptr));
    saved_ = std::cout.rdbuf(captured_.rdbuf());
    compareCount = 0;
    swapCount = 0;
    copyCount = 0;
  }
  void TearDown() override {
    std::cout.rdbuf(saved_);
    std::cout.copyfmt(std::ios(nullptr));
  }
  std::string output() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_ = nullptr;
};

TEST_F(ReportsTest, PrintValuesWritesCaptionThenValuesEachFollowedBySeparator) {
  struct Case {
    std::string caption;
    std::vector<int32_t> values;
    std::string text;
  };
  const std::vector<Case> cases{
      {"Initial Values: ", {2, 1}, "Initial Values: \n2, 1, \n"},
      {"\nSorted Values: ", {1, 2}, "\nSorted Values: \n1, 2, \n"},
      {"", {7}, "\n7, \n"},
      {"Empty: ", {}, "Empty: \n\n"},
      {"Big: ", {1048576, -3}, "Big: \n1048576, -3, \n"},
  };
  for (const Case& c : cases) {
    const size_t start = output().size();
    printValues(c.caption, c.values.data(),
                static_cast<int32_t>(c.values.size()));
    EXPECT_EQ(output().substr(start), c.text);
  }
}

TEST_F(ReportsTest, PrintStatsForTwoShowsTheWholeBlockAndClearsPerPassCounts) {
  swapCount = 3;
  compareCount = 5;
  copyCount = 11;
  time_span = 0.25;
  printStats(2);
  EXPECT_EQ(output(),
            "\nPrint Stats\n"
            "--------------------------------------\n"
            "For value N = 2\n"
            "Total Swaps = 3\n"
            "Total Compares = 5\n"
            "Time Duration 0.2500000000 seconds.\n"
            "Log(n) = 1.0000000000(for reference)\n"
            "nLog(n) = 2.0000000000(for reference)\n"
            "N^2 = 4(for reference)\n");
  EXPECT_EQ(swapCount, 0);
  EXPECT_EQ(compareCount, 0);
  EXPECT_EQ(copyCount, 11);
  EXPECT_EQ(time_span, 0.25);
}

TEST_F(ReportsTest, PrintStatsWritesTenDecimalsAndFullSquares) {
  struct Case {
    int32_t N;
    double time;
    std::string timeLine, logLine, nLogLine, squareLine;
  };
  const std::vector<Case> cases{
      {65536, 3.5e-8, "Time Duration 0.0000000350 seconds.",
       "Log(n) = 16.0000000000(for reference)",
       "nLog(n) = 1048576.0000000000(for reference)",
       "N^2 = 4294967296(for reference)"},
      {1048576, 12.0, "Time Duration 12.0000000000 seconds.",
       "Log(n) = 20.0000000000(for reference)",
       "nLog(n) = 20971520.0000000000(for reference)",
       "N^2 = 1099511627776(for reference)"},
      {3, 0.0, "Time Duration 0.0000000000 seconds.",
       "Log(n) = 1.5849625007(for reference)",
       "nLog(n) = 4.7548875022(for reference)", "N^2 = 9(for reference)"},
  };
  for (const Case& c : cases) {
    const size_t start = output().size();
    time_span = c.time;
    printStats(c.N);
    const std::string block = output().substr(start);
    for (const std::string& line :
         {c.timeLine, c.logLine, c.nLogLine, c.squareLine}) {
      EXPECT_NE(block.find("\n" + line + "\n"), std::string::npos)
          << "missing \"" << line << "\" in\n"
          << block;
    }
  }
}

TEST_F(ReportsTest, FixedNotationStaysOnAfterTheBlockButNotForIntegers) {
  std::cout << 0.5 << '\n';
  printStats(4);
  const size_t start = output().size();
  std::cout << 0.5 << ' ' << 1234567 << '\n';
  EXPECT_EQ(output().substr(0, 4), "0.5\n");
  EXPECT_EQ(output().substr(start), "0.5000000000 1234567\n");
}

}  // namespace
