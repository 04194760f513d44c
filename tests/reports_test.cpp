/*
 * Checks the text that printValues and printStats write to standard output, and which counters
 * printStats clears. The fixture points the standard output descriptor at a temporary file before
 * a test and restores it afterwards, so a test calls the function and reads the file back through
 * output(). Tests that loop over cases note the length of the output before a call and compare
 * only what was added. The counters and time_span are globals shared with the code under test;
 * SetUp zeroes three counters but not time_span, so a test that prints statistics sets the time
 * itself.
 */
#include "reports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "sort_kernel.h"

namespace {

// Sends standard output into a temporary file for the life of a test, and
// reads back what was written to it.
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text already buffered would otherwise be flushed later, into the temporary file, and show up
    // in output().
    std::fflush(stdout);
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    // The duplicate keeps the real standard output open, since dup2 closes what the descriptor
    // referred to before.
    saved_ = dup(STDOUT_FILENO);
    ASSERT_GE(dup2(fileno(file_), STDOUT_FILENO), 0);
    compareCount = 0;
    swapCount = 0;
    copyCount = 0;
  }
  void TearDown() override {
    // Flushed while the descriptor still points at the file, so that the test's leftover text does
    // not reach the real output.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  std::string output() const {
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // pread takes its own offset and leaves the file position alone. The redirected descriptor
    // shares that position, so moving it here would make later prints land in the wrong place.
    for (off_t at = 0;
         (got = pread(fileno(file_), buffer, sizeof buffer, at)) > 0;
         at += got) {
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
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
  // 65536 is 2^16, so the logarithm is 16 and the product 16 * 65536 = 1048576. Its square, 2^32,
  // no longer fits 32 bits, so a square computed in int32_t would fail here.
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
      // The newline in front keeps the "Log(n)" line from matching inside the "nLog(n)" line.
      EXPECT_NE(block.find("\n" + line + "\n"), std::string::npos)
          << "missing \"" << line << "\" in\n"
          << block;
    }
  }
}

// Every floating value of the block is in fixed notation, also where the
// default notation would differ (1.23457e+06), and the whole numbers stay
// plain.
TEST_F(ReportsTest, WritesFloatingValuesInFixedNotationAndWholeNumbersPlain) {
  time_span = 1234567.0;
  swapCount = 1234567;
  printStats(4);
  const std::string block = output();
  for (const char* line : {"\nTotal Swaps = 1234567\n",
                           "\nTime Duration 1234567.0000000000 "
                           "seconds.\n",
                           "\nLog(n) = 2.0000000000(for reference)\n",
                           "\nN^2 = 16(for reference)\n"}) {
    EXPECT_NE(block.find(line), std::string::npos) << line << " in\n" << block;
  }
}

}  // namespace
