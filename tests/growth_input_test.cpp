// The run readers of the tools: data.csv and the console report, read
// strictly, with every kind of fault named at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "growth_chart.h"
#include "run_data.h"
#include "run_program.h"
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

// What a reader read into value, and the error's text, "" for none.
template <typename T>
std::string text(const tools::Expected<T, tools::ReadError>& read, T& value) {
  value = read ? *read : T{};
  return read ? "" : read.error().text();
}

std::string readData(const std::string& text,
                     std::vector<tools::DataPass>& passes,
                     tools::ReadOptions options = {}) {
  tools::DataFile data;
  std::string error =
      ::text(tools::readDataFile(text, "data.csv", options), data);
  passes = data.passes;
  return error;
}

std::string readReport(const std::string& text, tools::ConsoleReport& report,
                       tools::ReadOptions options = {}) {
  return ::text(tools::readConsoleReport(text, "r.txt", options), report);
}

std::string join(const std::vector<tools::DataPass>& data,
                 const tools::ConsoleReport* report, tools::Run& run) {
  return ::text(
      tools::joinRun({data, std::string(tools::kSweepInput)}, "data.csv",
                     report, report != nullptr ? "r.txt" : "", false),
      run);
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
  std::vector<tools::DataPass> passes;
  ASSERT_EQ(readData(csv, passes), "");
  ASSERT_EQ(passes.size(), 20u);
  EXPECT_EQ(passes[19].N, 1048576);
  EXPECT_EQ(passes[19].compares, INT64_MAX);
  EXPECT_EQ(passes[19].copies, 100);
  tools::Run run;
  ASSERT_EQ(join(passes, nullptr, run), "");
  for (const tools::Pass& p : run.passes) EXPECT_EQ(p.copies, 5);
  EXPECT_FALSE(run.withReport);
  EXPECT_EQ(tools::describeEnd(run), "");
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
       "data.csv:9: N = 3 is not a size of this run (2, 4, ..., 1048576)"},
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
      // A run of sizes of its own names them, and holds only those.
      {withLine(full, 1, {"N, Category, Count", "# sizes: 8, 4"}),
       "data.csv:2: expected sizes from 0 to 2097151 in ascending order, "
       "separated by \", \", after \"# sizes: \", found \"8, 4\""},
      {withLine(full, 1, {"N, Category, Count", "# sizes: 2,4"}),
       "data.csv:2: expected sizes from 0 to 2097151 in ascending order, "
       "separated by \", \", after \"# sizes: \", found \"2,4\""},
      {withLine(full, 1, {"N, Category, Count", "# sizes: 2, 4"}),
       "data.csv:17: unexpected line after the last size"},
      {withLine(full, 1, {"N, Category, Count", "# sizes: 2, 3"}),
       "data.csv:10: N = 4 is not a size of this run (2, 3)"},
  };
  for (const Case& c : cases) {
    std::vector<tools::DataPass> passes;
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
    std::vector<tools::DataPass> data;
    tools::ConsoleReport report;
    tools::ReadOptions options;
    options.minPasses = 2;
    EXPECT_EQ(readData(c.data, data, options), "") << c.what;
    EXPECT_EQ(readReport(c.report, report, options), "") << c.what;
    EXPECT_EQ(report.passes.size(), c.passes) << c.what;
    EXPECT_EQ(report.done, c.passes == 20) << c.what;
    tools::Run run;
    if (data.size() == c.passes) {
      EXPECT_EQ(join(data, &report, run), "") << c.what;
    }
  }
}

TEST(ConsoleReportReaderTest, ReadsCountsTimesAndChecks) {
  tools::ConsoleReport report;
  ASSERT_EQ(readReport(consoleReport(), report), "");
  ASSERT_EQ(report.passes.size(), 20u);
  const std::vector<sbtest::PassOutcome> predicted = sbtest::predictSweep();
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(report.passes[k].N, predicted[k].N);
    EXPECT_EQ(report.passes[k].seconds, 3e-8);
    EXPECT_EQ(report.passes[k].unsorted, !predicted[k].sorted);
    EXPECT_FALSE(report.passes[k].corrupted);
  }
  std::vector<tools::DataPass> data;
  ASSERT_EQ(readData(golden(), data), "");
  tools::Run run;
  ASSERT_EQ(join(data, &report, run), "");
  std::string sizes;
  for (const sbtest::PassOutcome& p : predicted) {
    if (!p.sorted) sizes += (sizes.empty() ? "" : ", ") + std::to_string(p.N);
  }
  EXPECT_EQ(tools::describeFailedChecks(run),
            "the sort failed its checks: out of order at N = " + sizes);

  // A pass that changed its values adds the other half of the note (one
  // without listings, which would have to agree).
  const int message = lineStarting(consoleReport(), "For value N = 128") + 7;
  const std::string corrupted = withLine(
      consoleReport(), message + 1,
      {sbtest::splitLines(consoleReport())[static_cast<size_t>(message)],
       "****  ERROR: mySort() failed - data in the array appears corrupted "
       "after the sort ",
       ""});
  ASSERT_EQ(readReport(corrupted, report), "");
  ASSERT_EQ(join(data, &report, run), "");
  EXPECT_TRUE(
      tools::describeFailedChecks(run).ends_with("; values changed at N = 128"))
      << tools::describeFailedChecks(run);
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
    tools::ConsoleReport report;
    EXPECT_EQ(readReport(c.text, report), c.error);
  }

  // The blocks of N = 128 and 256 gone: the gap is named where it is.
  const std::string gap =
      firstLines(
          full,
          static_cast<size_t>(lineStarting(full, "For value N = 128")) - 4) +
      full.substr(full.find("\nPrint Stats\n-", full.find("N = 256")));
  tools::ConsoleReport report;
  EXPECT_EQ(readReport(gap, report),
            "r.txt:" + std::to_string(lineStarting(gap, "For value N = 512")) +
                ": the block of N = 128 is missing: found the block of N = "
                "512");
}

// The report of one run agrees with itself: a listed size's messages say
// what its listings show.
TEST(ConsoleReportReaderTest, RefusesMessagesThatItsListingsContradict) {
  const std::string& full = consoleReport();
  // N = 2: its values 2, 1 stay out of order, and its order message follows.
  const int sorted2 = lineStarting(full, "Sorted Values: ") + 1;
  ASSERT_EQ(sbtest::splitLines(full)[static_cast<size_t>(sorted2 - 1)],
            "2, 1, ");
  const int message2 = lineStarting(full, "N^2 = 4(") + 1;
  const std::string corruption =
      "****  ERROR: mySort() failed - data in the array appears corrupted "
      "after the sort ";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {withLine(full, sorted2, {"2, 2, "}),
       "r.txt:" + std::to_string(message2) +
           ": the order message of N = 2 contradicts its sorted values, which "
           "are in order"},
      {withLine(full, sorted2, {"3, 1, "}),
       "r.txt:" + std::to_string(sorted2) +
           ": the sorted values of N = 2 differ in sum from its initial "
           "values, but no corruption message follows its block"},
      {withLine(full, message2 + 1, {"", corruption, ""}),
       "r.txt:" + std::to_string(message2 + 2) +
           ": the corruption message of N = 2 contradicts its listings, whose "
           "sums agree"},
      {withLine(withLine(full, message2 + 1, {}), message2, {}),
       "r.txt:" + std::to_string(sorted2) +
           ": the sorted values of N = 2 are out of order, but no order "
           "message follows its block"},
      {firstLines(full, static_cast<size_t>(message2 - 1)),
       "r.txt:" + std::to_string(message2) +
           ": truncated: the pass of N = 2 ends before its order message"},
  };
  for (const Case& c : cases) {
    tools::ConsoleReport report;
    EXPECT_EQ(readReport(c.text, report), c.error);
  }
  // A stopped run may have been cut where the message belongs: that pass
  // is dropped, the ones before kept.
  const std::string cut = firstLines(
      full, static_cast<size_t>(lineStarting(full, "N^2 = 16(for reference)")));
  tools::ConsoleReport report;
  EXPECT_EQ(readReport(cut, report, {.minPasses = 0, .stopped = true}), "");
  EXPECT_EQ(report.passes.size(), sbtest::predictSweep()[1].sorted ? 2u : 1u);
}

// A run stopped from outside may be cut at any byte: the whole passes
// before the cut are read, and only they.
TEST(RunReadersTest, StoppedRunsKeepTheWholePassesBeforeAnyCut) {
  tools::ReadOptions stopped;
  stopped.stopped = true;
  stopped.minPasses = 0;
  const std::string csv = golden();
  for (size_t cut = 0; cut <= csv.size(); cut += 7) {
    const std::string text = csv.substr(0, cut);
    const size_t lines =
        static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::vector<tools::DataPass> passes;
    ASSERT_EQ(readData(text, passes, stopped), "") << "cut at " << cut;
    EXPECT_EQ(passes.size(), lines == 0 ? 0 : (lines - 1) / 7)
        << "cut at " << cut;
  }
  const std::string& report = consoleReport();
  size_t previous = 0;
  for (size_t cut = 0; cut <= report.size(); cut += 13) {
    tools::ConsoleReport read;
    ASSERT_EQ(readReport(report.substr(0, cut), read, stopped), "")
        << "cut at " << cut;
    EXPECT_GE(read.passes.size(), previous) << "cut at " << cut;
    previous = read.passes.size();
  }
  EXPECT_EQ(previous, 20u);
}

// The first place where the two files differ is named in both.
TEST(RunReadersTest, RefusesTheFilesOfTwoRuns) {
  std::vector<tools::DataPass> data;
  tools::ConsoleReport report;
  ASSERT_EQ(readReport(consoleReport(), report), "");
  tools::Run run;
  const int block16 = lineStarting(consoleReport(), "For value N = 16");
  ASSERT_EQ(readData(withLine(golden(), 23, {"16, compares, 40"}), data), "");
  EXPECT_EQ(join(data, &report, run),
            "data.csv:23: not of one run with r.txt: N = 16 has 40 compares "
            "here and 0 at r.txt:" +
                std::to_string(block16 + 2));
  ASSERT_EQ(readData(withLine(golden(), 24, {"16, swaps, 3"}), data), "");
  EXPECT_EQ(join(data, &report, run),
            "data.csv:24: not of one run with r.txt: N = 16 has 3 swaps here "
            "and 0 at r.txt:" +
                std::to_string(block16 + 1));
  ASSERT_EQ(readData(firstLines(golden(), 1 + 7 * 15), data), "");
  EXPECT_EQ(
      join(data, &report, run),
      "r.txt:" +
          std::to_string(lineStarting(consoleReport(), "For value N = 65536")) +
          ": not of one run with data.csv: N = 65536 is here, but "
          "data.csv ends before it");
  ASSERT_EQ(readData(golden(), data), "");
  ASSERT_EQ(readReport(firstLines(consoleReport(),
                                  static_cast<size_t>(lineStarting(
                                      consoleReport(), "For value N = 8")) -
                                      9),
                       report, {.minPasses = 2}),
            "");
  EXPECT_EQ(join(data, &report, run),
            "data.csv:16: not of one run with r.txt: N = 8 is here, but r.txt "
            "ends before it");
}

TEST(GrowthChartTest, PlotsOnlySeriesThatAreNotAllZero) {
  std::vector<tools::DataPass> data;
  ASSERT_EQ(readData(golden(), data), "");
  for (size_t k = 0; k < 20; ++k) {
    data[k].compares =
        static_cast<int64_t>(data[k].N) * static_cast<int64_t>(k + 1);
    data[k].copies = 3 * static_cast<int64_t>(k + 1);  // run-wide
  }
  tools::Run run;
  ASSERT_EQ(join(data, nullptr, run), "");
  const std::string script = growth::chartScript(run, "");
  EXPECT_NE(script.find("title \"compares\""), std::string::npos);
  EXPECT_EQ(script.find("title \"swaps\""), std::string::npos);
  EXPECT_NE(script.find("copies (per pass"), std::string::npos);
  EXPECT_EQ(script.find("mySort time"), std::string::npos);
  // Counts and counts per N log2 N, no time panel.
  EXPECT_NE(script.find("set multiplot layout 2,1"), std::string::npos);
  EXPECT_NE(script.find("ARG2 using 1:($2/$7) with linespoints"),
            std::string::npos);
  EXPECT_NE(script.find("ARG2 using 1:($4/$7) with linespoints"),
            std::string::npos);
  // The title names the sort and its input; the references hold N.
  EXPECT_NE(script.find("'sortbench: growth of mySort with N on the random "
                        "input (log-log)'"),
            std::string::npos);
  // Named by the user, quoted as every title is.
  EXPECT_NE(growth::chartScript(run, "", "heap'sort")
                .find("'sortbench: growth of heap''sort with N on the random "
                      "input (log-log)'"),
            std::string::npos);
  for (const char* reference : {"log N", "N", "N log N", "N^2", "N^3"}) {
    EXPECT_NE(
        script.find(std::string("title \"") + reference + " (reference)\""),
        std::string::npos)
        << reference;
  }
  EXPECT_NE(script.find("ARG2 using 1:($1*20) with lines"), std::string::npos);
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
  EXPECT_NE(script.find("title \"fit: 1 N log N (N >= 2^{11})\""),
            std::string::npos);

  // The sweep's N axis is of powers of two; sizes of the user's own are
  // drawn on a decimal scale that they fill.
  EXPECT_NE(script.find("set xrange [1.6:1310720]\nset xtics 2, 2, 1048576\n"),
            std::string::npos);
  tools::Run chosen = run;
  chosen.passes = {run.passes[9], run.passes[10], run.passes[11]};
  chosen.passes[0].N = 1000;
  chosen.passes[1].N = 3000;
  chosen.passes[2].N = 5000;
  EXPECT_NE(growth::chartScript(chosen, "")
                .find("set logscale x 10\nset xrange [800:6250]\n"),
            std::string::npos);

  // A note goes under the title, its text quoted so that nothing in it is
  // read as gnuplot code or markup.
  const std::string noted =
      growth::chartScript(run, "the sort failed its checks: x");
  const size_t main = noted.find("'sortbench: growth of mySort with N");
  ASSERT_NE(main, std::string::npos);
  EXPECT_GT(noted.find("'the sort failed its checks: x'"), main);
  EXPECT_NE(
      growth::chartScript(run, "it's `ls` a_b").find("'it''s `ls` a\\_b'"),
      std::string::npos);

  // A long note is broken into title lines of at most 90 characters, each
  // on a line of the script of its own, and none of it is lost.
  std::string sizes;
  for (int p = 1; p <= 20; ++p) {
    sizes += (p == 1 ? "" : ", ") + std::to_string(1 << p);
  }
  const std::string note =
      "the sort failed its checks: out of order at N = " + sizes +
      "; values changed at N = " + sizes;
  std::string shown;
  for (const std::string& line :
       sbtest::splitLines(growth::chartScript(run, note))) {
    const size_t open = line.find('\'');
    if (open == std::string::npos) continue;
    const size_t close = line.find('\'', open + 1);
    const std::string text = line.substr(open + 1, close - open - 1);
    if (note.find(text) == std::string::npos) continue;
    EXPECT_LE(text.size(), 90u) << text;
    EXPECT_EQ(line.find('\'', close + 1), std::string::npos) << line;
    shown += text;
  }
  const auto withoutSpaces = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  EXPECT_EQ(withoutSpaces(shown), withoutSpaces(note));
}

}  // namespace
