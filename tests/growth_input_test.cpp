// The run readers of the tools: data.csv and the console report, read
// strictly, with every kind of fault named at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "chart.h"
#include "process.h"
#include "run_data.h"
#include "sweep_oracle.h"

namespace {

const std::string kGoldenDataFile = SORTBENCH_GOLDEN_DATA;

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string golden() { return sbtest::readFile(kGoldenDataFile); }

// The console report of the shipped (empty) body, as the test oracle
// states it, with a fixed time in every time line.
const std::string& consoleReport() {
  static const std::string report = [] {
    std::vector<std::string> lines =
        sbtest::expectedConsole(sbtest::predictSweep());
    std::replace(lines.begin(), lines.end(), sbtest::kAnyTimeLine,
                 std::string("Time Duration 0.0000000300 seconds."));
    return join(lines);
  }();
  return report;
}

// text with line `number` (1-based) replaced by `replacement` (several
// lines, or none).
std::string withLine(const std::string& text, int number,
                     const std::vector<std::string>& replacement) {
  std::vector<std::string> lines = sbtest::splitLines(text);
  const auto at = lines.begin() + (number - 1);
  lines.insert(lines.erase(at), replacement.begin(), replacement.end());
  return join(lines);
}

// The first `count` lines of text.
std::string firstLines(const std::string& text, size_t count) {
  std::vector<std::string> lines = sbtest::splitLines(text);
  lines.resize(count);
  return join(lines);
}

// The number of the first line of text that starts with start.
int lineStarting(const std::string& text, const std::string& start) {
  const std::vector<std::string> lines = sbtest::splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(start)) return static_cast<int>(i) + 1;
  }
  ADD_FAILURE() << "no line starts with " << start;
  return 0;
}

std::string readData(const std::string& text,
                     std::vector<growth::DataPass>& passes,
                     growth::ReadOptions options = {}) {
  return growth::readDataFile(text, "data.csv", options, passes);
}

std::string readReport(const std::string& text, growth::ConsoleReport& report,
                       growth::ReadOptions options = {}) {
  return growth::readConsoleReport(text, "r.txt", options, report);
}

TEST(DataFileReaderTest, ReadsAWholeRunWithPerPassCopies) {
  // Five copies in every pass: the file holds the run-wide count.
  std::string csv = golden();
  for (int k = 0; k < 20; ++k) {
    const std::string N = std::to_string(int64_t{2} << k);
    csv = withLine(csv, 4 + 7 * k,
                   {N + ", copies, " + std::to_string(5 * (k + 1))});
  }
  csv = withLine(csv, 2 + 7 * 19, {"1048576, compares, 9223372036854775807"});
  std::vector<growth::DataPass> passes;
  ASSERT_EQ(readData(csv, passes), "");
  ASSERT_EQ(passes.size(), 20u);
  EXPECT_EQ(passes[19].N, 1048576);
  EXPECT_EQ(passes[19].compares, INT64_MAX);
  EXPECT_EQ(passes[19].copies, 100);
  growth::Run run;
  ASSERT_EQ(growth::joinRun(passes, "data.csv", nullptr, "", false, run), "");
  for (const growth::Pass& p : run.passes) EXPECT_EQ(p.copies, 5);
  EXPECT_FALSE(run.withReport);
  EXPECT_EQ(growth::describeEnd(run), "");
}

// One row per kind of fault: how the golden file is changed, and the whole
// message.
TEST(DataFileReaderTest, NamesEveryKindOfFaultAtItsLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string full = golden();
  const std::vector<Case> cases{
      {"", "data.csv:1: empty file"},
      {withLine(full, 1, {"N, Category, Value"}),
       "data.csv:1: expected the header \"N, Category, Count\", found \"N, "
       "Category, Value\""},
      {withLine(full, 3, {"2, exchanges, 0"}),
       "data.csv:3: unknown category \"exchanges\""},
      {withLine(full, 3, {"2, copies, 0"}),
       "data.csv:3: expected the swaps row of N = 2, found the copies row"},
      {withLine(full, 10, {"4, swaps, 12x"}),
       "data.csv:10: the swaps count \"12x\" is not a whole number"},
      {withLine(full, 10, {"4, swaps, 1e300"}),
       "data.csv:10: the swaps count \"1e300\" is not a whole number"},
      {withLine(full, 10, {"4, swaps, 99999999999999999999"}),
       "data.csv:10: the swaps count 99999999999999999999 is out of range (0 "
       "to 9223372036854775807)"},
      {withLine(full, 9, {"3, compares, 0"}),
       "data.csv:9: N = 3 is not a size of the sweep (2, 4, ..., 1048576)"},
      {withLine(full, 9, {"99999999999999999999, compares, 0"}),
       "data.csv:9: N 99999999999999999999 is out of range (0 to "
       "9223372036854775807)"},
      {withLine(full, 9, {"4 compares 0"}),
       "data.csv:9: expected the compares row of N = 4, found \"4 compares "
       "0\""},
      {withLine(full, 5, {"2, (LOGARITHMIC), 0"}),
       "data.csv:5: the (LOGARITHMIC) row of N = 2 holds \"0\" where sortbench "
       "writes \"1\""},
      {withLine(withLine(full, 4, {"2, copies, 7"}), 11, {"4, copies, 5"}),
       "data.csv:11: the run-wide copies count 5 is below the 7 of N = 2: it "
       "never decreases"},
      {withLine(full, 16, {}),  // the pass of N = 8 loses its first row
       "data.csv:16: expected the compares row of N = 8, found the swaps row"},
      {withLine(full, 16, {"8, compares, 0\r1"}),
       "data.csv:16: the compares count \"0\\r1\" is not a whole number"},
      {firstLines(full, 15) +
           join(sbtest::splitLines(full)).substr(full.find("16, compares")),
       "data.csv:16: expected the compares row of N = 8, found a row of N = "
       "16: the sizes between are missing"},
      {full.substr(0, full.find("1048576, copies")),
       "data.csv:137: truncated: the pass of N = 1048576 ends before its "
       "copies row"},
      {full.substr(0, full.size() - 5),
       "data.csv:141: truncated: the line ends without its line feed"},
      {full + "2, compares, 0\n",
       "data.csv:142: unexpected line after the last size"},
      {withLine(full, 30, {"", "32, compares, 0"}),
       "data.csv:30: an empty line where the compares row of N = 32 belongs"},
      {firstLines(full, 15),
       "data.csv:16: the run ended after N = 4 (2 of 20 sizes): at least 3 "
       "are needed"},
  };
  for (const Case& c : cases) {
    std::vector<growth::DataPass> passes;
    EXPECT_EQ(readData(c.text, passes), c.error);
  }
}

// What an editor leaves, and runs that ended early after a whole size.
TEST(RunReadersTest, AcceptEditedFilesAndRunsThatEndedEarly) {
  const auto crlf = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? "\r\n" : std::string(1, c);
    return out;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // A run stopped while sorting N = 65536, and one stopped while sorting
  // N = 8, after its initial values were listed.
  const std::string data15 = firstLines(golden(), 1 + 7 * 15);
  const std::string report15 =
      firstLines(consoleReport(), static_cast<size_t>(lineStarting(
                                      consoleReport(), "For value N = 65536")) -
                                      4);
  const std::string report2 = [] {
    // The initial values of N = 8 are the third listing.
    const std::vector<std::string> lines = sbtest::splitLines(consoleReport());
    int listings = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "Initial Values: " && ++listings == 3) {
        return firstLines(consoleReport(), i + 2);
      }
    }
    return std::string();
  }();
  struct Case {
    const char* what;
    std::string data;
    std::string report;
    size_t passes;
  };
  const std::vector<Case> cases{
      {"as written", golden(), consoleReport(), 20},
      {"CRLF", crlf(golden()), crlf(consoleReport()), 20},
      {"byte-order mark", bom + golden(), bom + consoleReport(), 20},
      {"trailing empty lines", golden() + "\n\n", consoleReport() + "\r\n\n",
       20},
      {"stopped while sorting", data15, report15, 15},
      {"stopped after a listing", firstLines(golden(), 1 + 7 * 2), report2, 2},
  };
  for (const Case& c : cases) {
    std::vector<growth::DataPass> data;
    growth::ConsoleReport report;
    growth::ReadOptions options;
    options.minPasses = 2;
    EXPECT_EQ(readData(c.data, data, options), "") << c.what;
    EXPECT_EQ(readReport(c.report, report, options), "") << c.what;
    EXPECT_EQ(report.passes.size(), c.passes) << c.what;
    EXPECT_EQ(report.done, c.passes == 20) << c.what;
    growth::Run run;
    if (data.size() == c.passes) {
      EXPECT_EQ(growth::joinRun(data, "data.csv", &report, "r.txt", false, run),
                "")
          << c.what;
    }
  }
}

TEST(ConsoleReportReaderTest, ReadsCountsTimesAndChecks) {
  growth::ConsoleReport report;
  ASSERT_EQ(readReport(consoleReport(), report), "");
  ASSERT_EQ(report.passes.size(), 20u);
  const std::vector<sbtest::PassOutcome> predicted = sbtest::predictSweep();
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(report.passes[k].N, predicted[k].N);
    EXPECT_EQ(report.passes[k].seconds, 3e-8);
    EXPECT_EQ(report.passes[k].unsorted, !predicted[k].sorted);
    EXPECT_FALSE(report.passes[k].corrupted);
  }
  std::vector<growth::DataPass> data;
  ASSERT_EQ(readData(golden(), data), "");
  growth::Run run;
  ASSERT_EQ(growth::joinRun(data, "data.csv", &report, "r.txt", false, run),
            "");
  std::string sizes;
  for (const sbtest::PassOutcome& p : predicted) {
    if (!p.sorted) sizes += (sizes.empty() ? "" : ", ") + std::to_string(p.N);
  }
  EXPECT_EQ(growth::describeFailedChecks(run),
            "the sort failed its checks: out of order at N = " + sizes);

  // A pass that changed its values adds the other half of the note.
  const int message = lineStarting(consoleReport(), "For value N = 64") + 7;
  const std::string corrupted = withLine(
      consoleReport(), message + 1,
      {sbtest::splitLines(consoleReport())[static_cast<size_t>(message)],
       "****  ERROR: mySort() failed - data in the array appears corrupted "
       "after the sort ",
       ""});
  ASSERT_EQ(readReport(corrupted, report), "");
  ASSERT_EQ(growth::joinRun(data, "data.csv", &report, "r.txt", false, run),
            "");
  EXPECT_TRUE(
      growth::describeFailedChecks(run).ends_with("; values changed at N = 64"))
      << growth::describeFailedChecks(run);
}

// One row per kind of fault in a console report.
TEST(ConsoleReportReaderTest, NamesEveryKindOfFaultAtItsLine) {
  const std::string& full = consoleReport();
  const int time2048 = lineStarting(full, "For value N = 2048") + 3;
  const int block256 = lineStarting(full, "For value N = 256");
  const int swaps16 = lineStarting(full, "For value N = 16") + 1;
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {"", "r.txt:1: empty file"},
      {withLine(full, 1, {"KV7: mySort()"}),
       "r.txt:1: expected the banner \"KV7:  mySort() \", found \"KV7: "
       "mySort()\""},
      {withLine(full, time2048, {"Time Duration soon seconds."}),
       "r.txt:" + std::to_string(time2048) +
           ": expected \"Time Duration <seconds> seconds.\" with 10 decimals, "
           "found \"Time Duration soon seconds.\""},
      {withLine(
           full, time2048,
           {"Time Duration " + std::string(400, '9') + ".0000000000 seconds."}),
       "r.txt:" + std::to_string(time2048) + ": the time \"" +
           std::string(60, '9') + "...\" is out of range"},
      {withLine(full, swaps16, {"Total Swaps = 99999999999999999999"}),
       "r.txt:" + std::to_string(swaps16) +
           ": the count 99999999999999999999 is out of range (0 to "
           "9223372036854775807)"},
      {withLine(full, time2048 + 1, {"Log(n) = 11.0000000001(for reference)"}),
       "r.txt:" + std::to_string(time2048 + 1) +
           ": expected \"Log(n) = 11.0000000000(for reference)\", found "
           "\"Log(n) = 11.0000000001(for reference)\""},
      {full.substr(0, full.find("Log(n) = 12.")),
       "r.txt:" + std::to_string(lineStarting(full, "For value N = 4096") + 4) +
           ": truncated: the pass of N = 4096 ends before \"Log(n) = "
           "12.0000000000(for reference)\""},
      {full.substr(0, full.size() - 2),
       "r.txt:" + std::to_string(sbtest::splitLines(full).size()) +
           ": truncated: the line ends without its line feed"},
      {full + "extra\n",
       "r.txt:" + std::to_string(sbtest::splitLines(full).size() + 1) +
           ": unexpected line after \"DONE\": \"extra\""},
      {withLine(full, 3, {"2, 1"}),
       "r.txt:3: expected the 2 values of the listing, each followed by \", "
       "\", found \"2, 1\""},
      {withLine(full, block256 - 2, {"\tPrint\x01Stats"}),
       "r.txt:" + std::to_string(block256 - 2) +
           ": expected \"Print Stats\", found \"\\tPrint\\x01Stats\""},
  };
  for (const Case& c : cases) {
    growth::ConsoleReport report;
    EXPECT_EQ(readReport(c.text, report), c.error);
  }

  // The blocks of N = 128 and 256 gone: the gap is named where it is.
  const std::string gap =
      firstLines(
          full,
          static_cast<size_t>(lineStarting(full, "For value N = 128")) - 4) +
      full.substr(full.find("\nPrint Stats\n-", full.find("N = 256")));
  growth::ConsoleReport report;
  EXPECT_EQ(readReport(gap, report),
            "r.txt:" + std::to_string(lineStarting(gap, "For value N = 512")) +
                ": the block of N = 128 is missing: found the block of N = "
                "512");
}

// A run stopped from outside may be cut at any byte: the whole passes
// before the cut are read, and only they.
TEST(RunReadersTest, StoppedRunsKeepTheWholePassesBeforeAnyCut) {
  growth::ReadOptions stopped;
  stopped.stopped = true;
  stopped.minPasses = 0;
  const std::string csv = golden();
  for (size_t cut = 0; cut <= csv.size(); cut += 7) {
    const std::string text = csv.substr(0, cut);
    const size_t lines =
        static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::vector<growth::DataPass> passes;
    ASSERT_EQ(readData(text, passes, stopped), "") << "cut at " << cut;
    EXPECT_EQ(passes.size(), lines == 0 ? 0 : (lines - 1) / 7)
        << "cut at " << cut;
  }
  const std::string& report = consoleReport();
  size_t previous = 0;
  for (size_t cut = 0; cut <= report.size(); cut += 13) {
    growth::ConsoleReport read;
    ASSERT_EQ(readReport(report.substr(0, cut), read, stopped), "")
        << "cut at " << cut;
    EXPECT_GE(read.passes.size(), previous) << "cut at " << cut;
    previous = read.passes.size();
  }
  EXPECT_EQ(previous, 20u);
}

TEST(RunReadersTest, RefusesTheFilesOfTwoRuns) {
  std::vector<growth::DataPass> data;
  ASSERT_EQ(readData(withLine(golden(), 23, {"16, compares, 40"}), data), "");
  growth::ConsoleReport report;
  ASSERT_EQ(readReport(consoleReport(), report), "");
  growth::Run run;
  EXPECT_EQ(growth::joinRun(data, "data.csv", &report, "r.txt", false, run),
            "data.csv and r.txt are not of one run: at N = 16, data.csv has 40 "
            "compares and r.txt 0");
  ASSERT_EQ(readData(firstLines(golden(), 1 + 7 * 15), data), "");
  EXPECT_EQ(growth::joinRun(data, "data.csv", &report, "r.txt", false, run),
            "data.csv and r.txt are not of one run: r.txt holds N = 65536, "
            "data.csv ends before it");
}

TEST(GrowthChartTest, PlotsOnlySeriesThatAreNotAllZero) {
  std::vector<growth::DataPass> data;
  ASSERT_EQ(readData(golden(), data), "");
  for (size_t k = 0; k < 20; ++k) {
    data[k].compares =
        static_cast<int64_t>(data[k].N) * static_cast<int64_t>(k + 1);
    data[k].copies = 3 * static_cast<int64_t>(k + 1);  // run-wide
  }
  growth::Run run;
  ASSERT_EQ(growth::joinRun(data, "data.csv", nullptr, "", false, run), "");
  const std::string script = growth::chartScript(run, "");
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
  // Then the fitted curves: compares are exactly 1 N log N, swaps have none,
  // and there is no time.
  EXPECT_TRUE(rows[1].starts_with("2 2 NaN 3 NaN 1 2 4 8 2 NaN ")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(" NaN")) << rows[1];
  EXPECT_TRUE(rows[20].starts_with("1048576 20971520 NaN 3 ")) << rows[20];
  EXPECT_NE(script.find("title \"fit: 1 N log N\""), std::string::npos);

  // A note goes under the title.
  EXPECT_NE(growth::chartScript(run, "the sort failed its checks: x")
                .find("sortbench: growth with N (log-log)\\nthe sort failed "
                      "its checks: x"),
            std::string::npos);
}

}  // namespace
