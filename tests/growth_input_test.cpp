#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "chart.h"
#include "process.h"
#include "run_data.h"

namespace {

const std::string kGoldenDataFile = SORTBENCH_GOLDEN_DATA;

std::string golden() { return sbtest::readFile(kGoldenDataFile); }

// The golden file with line `number` (1-based) replaced by `text`.
std::string withLine(int number, const std::string& text) {
  std::vector<std::string> lines = sbtest::splitLines(golden());
  lines.at(static_cast<size_t>(number - 1)) = text;
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

std::string readData(const std::string& text, growth::RunData& run) {
  std::istringstream in(text);
  return growth::readDataFile(in, "data.csv", run);
}

TEST(GrowthInputTest, ReadsTheDataFileOfARun) {
  std::string csv = golden();
  // Give the copies rows a run-wide count: 5 copies in every pass.
  std::vector<std::string> lines = sbtest::splitLines(csv);
  for (size_t k = 0; k < 20; ++k) {
    const std::string N = std::to_string(int64_t{1} << (k + 1));
    lines[1 + 7 * k + 2] = N + ", copies, " + std::to_string(5 * (k + 1));
  }
  csv.clear();
  for (const std::string& line : lines) csv += line + "\n";

  growth::RunData run;
  ASSERT_EQ(readData(csv, run), "");
  EXPECT_EQ(run.N[0], 2);
  EXPECT_EQ(run.N[19], 1048576);
  EXPECT_EQ(run.logN[19], 20);
  EXPECT_DOUBLE_EQ(run.nLogN[19], 2.09715e+07);
  EXPECT_EQ(run.nSquared[19], 1099511627776.0);
  EXPECT_EQ(run.nCubed[19], 1152921504606846976.0);
  EXPECT_EQ(run.compares[7], 0);
  EXPECT_EQ(run.copies[19], 100);
  const growth::PerPass perPass = growth::copiesPerPass(run);
  for (const double v : perPass) EXPECT_EQ(v, 5);
}

TEST(GrowthInputTest, RejectsABadDataFileNamingTheLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::string full = golden();
  const std::vector<Case> cases{
      {"empty", "", "data.csv:1: empty file"},
      {"header", withLine(1, "N, Category, Value"),
       "data.csv:1: expected the header \"N, Category, Count\""},
      {"category", withLine(3, "2, exchanges, 0"),
       "data.csv:3: unknown category \"exchanges\""},
      {"order", withLine(3, "2, copies, 0"),
       "data.csv:3: expected the swaps row of N = 2"},
      {"number", withLine(10, "4, swaps, 12x"),
       "data.csv:10: count \"12x\" is not a non-negative number"},
      {"size", withLine(9, "3, compares, 0"),
       "data.csv:9: N = 3 is not a size of the sweep (2, 4, ..., 1048576)"},
      {"size text", withLine(9, "four, compares, 0"),
       "data.csv:9: N \"four\" is not a number"},
      {"fields", withLine(9, "4 compares 0"),
       "data.csv:9: expected \"N, Category, Count\" fields"},
      {"truncated", full.substr(0, full.find("1048576, copies")),
       "data.csv:137: truncated: the file ends before the copies row of N = "
       "1048576"},
      {"extra", full + "2, compares, 0\n",
       "data.csv:142: unexpected line after the last size"},
  };
  for (const Case& c : cases) {
    growth::RunData run;
    EXPECT_EQ(readData(c.text, run), c.error) << c.what;
  }
}

TEST(GrowthInputTest, ReadsTimesFromAConsoleReportAndRejectsBadOnes) {
  std::string report = "KV7:  mySort() \n";
  for (int p = 1; p <= 20; ++p) {
    report += "\nPrint Stats\nFor value N = " + std::to_string(1 << p) +
              "\nTotal Swaps = 0\nTime Duration " + std::to_string(p) +
              ".5000000000 seconds.\n";
  }
  report += "DONE\n";
  {
    growth::RunData run;
    std::istringstream in(report);
    ASSERT_EQ(growth::readConsoleTimes(in, "r.txt", run), "");
    ASSERT_TRUE(run.seconds.has_value());
    EXPECT_EQ((*run.seconds)[0], 1.5);
    EXPECT_EQ((*run.seconds)[19], 20.5);
  }
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {report.substr(0, report.find("For value N = 1048576")),
       "r.txt:99: truncated: no time for N = 1048576"},
      {"Time Duration 1.0 seconds.\n",
       "r.txt:1: a time line outside a statistics block"},
      {"For value N = 6\n",
       "r.txt:1: \"For value N = 6\" does not name a "
       "size of the sweep"},
      {"For value N = 2\nTime Duration soon seconds.\n",
       "r.txt:2: expected \"Time Duration <seconds> seconds.\""},
      {"For value N = 2\nTime Duration 1.0 seconds.\nFor value N = 2\n",
       "r.txt:3: a second block for N = 2"},
  };
  for (const Case& c : cases) {
    growth::RunData run;
    std::istringstream in(c.text);
    EXPECT_EQ(growth::readConsoleTimes(in, "r.txt", run), c.error);
    EXPECT_FALSE(run.seconds.has_value());
  }
}

TEST(GrowthChartTest, PlotsOnlySeriesThatAreNotAllZero) {
  growth::RunData run;
  std::istringstream in(golden());
  ASSERT_EQ(growth::readDataFile(in, "data.csv", run), "");
  for (size_t k = 0; k < 20; ++k) {
    run.compares[k] = run.nLogN[k];
    run.copies[k] = 3.0 * static_cast<double>(k + 1);  // run-wide
  }
  const std::string script = growth::chartScript(run);
  EXPECT_NE(script.find("title \"compares\""), std::string::npos);
  EXPECT_EQ(script.find("title \"swaps\""), std::string::npos);
  EXPECT_NE(script.find("copies (per pass"), std::string::npos);
  EXPECT_EQ(script.find("mySort time"), std::string::npos);
  EXPECT_EQ(script.find("multiplot"), std::string::npos);
  // No path is part of the script: output and data come as arguments.
  EXPECT_NE(script.find("set output ARG1"), std::string::npos);

  // The data columns hold the per-pass copies, and NaN for zeros.
  const std::vector<std::string> rows =
      sbtest::splitLines(growth::chartData(run));
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[1], "2 2 NaN 3 NaN 1 2 4 8");
  EXPECT_EQ(rows[20].substr(0, 23), "1048576 20971500 NaN 3 ");

  run.seconds = growth::PerPass{};
  (*run.seconds)[19] = 0.5;
  EXPECT_NE(growth::chartScript(run).find("mySort time"), std::string::npos);
}

}  // namespace
