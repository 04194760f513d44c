// Every output of sortbench-compare written from one analysis made by
// hand, whose times and ratios no sample gives: the markdown, the CSV, the
// JSON and the chart's data show the same values at the same places, so
// that none of them analyses the samples again.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "analysis.h"
#include "compare_chart.h"
#include "csv.h"
#include "gnuplot.h"
#include "html.h"
#include "json.h"
#include "json_value.h"
#include "markdown.h"
#include "report_blocks.h"
#include "run_program.h"

namespace {

using sbtest::JsonValue;

// What the hand analysis says of one program at one size.
struct Hand {
  const char* input;
  const char* program;
  int64_t N;
  double median;  // seconds; its interval is ±10%
  double ratio;   // to the first program; 0 for the first
  bool significant;
  const char* timeCell;   // the markdown's cell of the time
  const char* ratioCell;  // and of the ratio
};

constexpr Hand kHand[] = {
    {"random", "base", 8, 2e-6, 0, false, "2 µs (1.8–2.2)", "1"},
    {"random", "base", 64, 3e-5, 0, false, "30 µs (27–33)", "1"},
    {"random", "other", 8, 5e-6, 2.5, true, "5 µs (4.5–5.5)",
     "2.5 (2.25–2.75)"},
    {"random", "other", 64, 1.2e-5, 0.4, false, "12 µs (10.8–13.2)",
     "~0.4 (0.36–0.44)"},
    {"sorted", "base", 8, 7e-7, 0, false, "700 ns (630–770)", "1"},
    {"sorted", "base", 64, 8e-6, 0, false, "8 µs (7.2–8.8)", "1"},
    {"sorted", "other", 8, 9e-7, 1.3, true, "900 ns (810–990)",
     "1.3 (1.17–1.43)"},
    {"sorted", "other", 64, 6e-6, 0.75, true, "6 µs (5.4–6.6)",
     "0.75 (0.675–0.825)"},
};

// Two programs on two inputs at 8 and 64, each size timed in two rounds
// of samples of a nanosecond and counted.
std::vector<compare::InputResults> handResults() {
  std::vector<compare::InputResults> inputs;
  for (const char* name : {"random", "sorted"}) {
    compare::InputResults input;
    input.input = name;
    input.sizes = {8, 64};
    for (const char* label : {"base", "other"}) {
      compare::Program program;
      program.label = label;
      program.body = std::string("examples/") + label + ".cpp";
      compare::ProgramResult result = compare::resultAt(program, input.sizes);
      result.timingRuns = 2;
      result.countedRuns = 1;
      for (compare::SizeResult& size : result.sizes) {
        size.counts = compare::SizeResult::Counts{size.N * 3, size.N, 0};
        size.checks = "ok";
        size.verdict = "";
        size.rounds = {std::vector<double>{1e-9, 1e-9},
                       std::vector<double>{1e-9, 1e-9}};
        // What --explain says of an element: figures of N, so that each
        // cell tells its size apart.
        const double n = static_cast<double>(size.N);
        size.explained =
            protocol::Explained{size.N, 10 * n, n, n / 4, n / 16, n / 64};
      }
      result.simulatedCaches = "D1 48 KiB (64 B lines, 12-way)";
      input.results.push_back(result);
    }
    inputs.push_back(input);
  }
  return inputs;
}

// The analysis of kHand over inputs.
std::vector<compare::AnalysedInput> handAnalysis(
    const std::vector<compare::InputResults>& inputs) {
  std::vector<compare::AnalysedInput> all;
  for (const compare::InputResults& input : inputs) {
    all.push_back({&input, std::vector<compare::ProgramAnalysis>(
                               2, compare::ProgramAnalysis(2))});
  }
  for (const Hand& h : kHand) {
    const size_t i = std::string(h.input) == "random" ? 0 : 1;
    const size_t p = std::string(h.program) == "base" ? 0 : 1;
    const size_t k = h.N == 8 ? 0 : 1;
    compare::SizeAnalysis& size = all[i].analysis[p][k];
    compare::TimeSummary time;
    time.median = h.median;
    time.low = h.median * 0.9;
    time.high = h.median * 1.1;
    time.fastest = time.low;
    time.slowest = time.high;
    time.samples = 4;
    time.rounds = 2;
    size.time = time;
    compare::RatioSummary ratio;
    if (p > 0) {
      ratio.ratio = h.ratio;
      ratio.low = h.ratio * 0.9;
      ratio.high = h.ratio * 1.1;
      ratio.p = h.significant ? 0.001 : 0.5;
      ratio.adjusted = h.significant ? 0.004 : 0.9;
      ratio.pairs = 2;
    }
    size.ratio = ratio;
  }
  return all;
}

// The cells of a markdown table's row that starts with "| N |", in the
// table under the heading that starts with title, after the heading
// "# Input: input".
std::vector<std::string> markdownRow(const std::string& markdown,
                                     const std::string& input,
                                     const std::string& title, int64_t N) {
  const size_t section = markdown.find("# Input: " + input + "\n");
  const size_t table = markdown.find("### " + title, section);
  const std::string start = "\n| " + std::to_string(N) + " | ";
  const size_t row = markdown.find(start, table);
  if (section == std::string::npos || table == std::string::npos ||
      row == std::string::npos) {
    return {};
  }
  // "a | b |": the cells after N, each followed by " |".
  std::string rest = markdown.substr(
      row + start.size(), markdown.find('\n', row + 1) - row - start.size());
  std::vector<std::string> cells;
  for (size_t end = 0; (end = rest.find(" |")) != std::string::npos;) {
    cells.push_back(rest.substr(0, end));
    rest.erase(0, std::min(rest.size(), end + 3));
  }
  return cells;
}

// A CSV line's fields, quoted ones unquoted.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(CompareWritersTest, EveryOutputShowsTheOneAnalysisItIsGiven) {
  const std::vector<compare::InputResults> inputs = handResults();
  const std::vector<compare::AnalysedInput> analysis = handAnalysis(inputs);
  const std::string markdown =
      compare::markdownOf(compare::reportBlocks(analysis, 2));
  const std::vector<std::string> csv =
      sbtest::splitLines(compare::csvReport(analysis));
  const JsonValue json =
      sbtest::parseJson(compare::jsonReport(analysis, compare::JsonContext{}));
  std::vector<std::vector<std::string>> chart;  // its data rows, in order
  std::istringstream data(compare::chartData(analysis));
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    chart.emplace_back();
    for (std::string field; fields >> field;) chart.back().push_back(field);
  }

  ASSERT_EQ(csv.size(), 1 + std::size(kHand));
  ASSERT_EQ(chart.size(), std::size(kHand));
  std::map<std::string, double> aggregates;  // by name, in ns
  for (const JsonValue& entry : json["benchmarks"].array()) {
    if (entry["run_type"].string() == "aggregate") {
      aggregates[entry["name"].string()] = entry["real_time"].number();
    }
  }
  ASSERT_EQ(aggregates.size(), 3 * std::size(kHand));
  for (size_t row = 0; row < std::size(kHand); ++row) {
    // The outputs hold the inputs in order, each program's sizes together.
    const Hand& h = kHand[row];
    const std::string name =
        std::string(h.program) + "/" + h.input + "/" + std::to_string(h.N);
    SCOPED_TRACE(name);
    const size_t column = std::string(h.program) == "base" ? 0 : 1;

    const std::vector<std::string> times =
        markdownRow(markdown, h.input, "time per sort", h.N);
    ASSERT_EQ(times.size(), 2u) << markdown;
    EXPECT_EQ(times[column], h.timeCell);
    const std::vector<std::string> ratios =
        markdownRow(markdown, h.input, "time ratio to base", h.N);
    ASSERT_EQ(ratios.size(), 2u) << markdown;
    EXPECT_EQ(ratios[column], h.ratioCell);

    const std::string median = tools::exactNumber(h.median);
    const std::string ratio = h.ratio > 0 ? tools::exactNumber(h.ratio) : "";
    const std::string significant =
        h.ratio > 0 ? (h.significant ? "yes" : "no") : "";
    const std::vector<std::string> fields = csvFields(csv[1 + row]);
    ASSERT_GE(fields.size(), 23u) << csv[1 + row];
    EXPECT_EQ(fields[0], h.program);
    EXPECT_EQ(fields[1], std::to_string(h.N));
    EXPECT_EQ(fields[22], h.input);
    EXPECT_EQ(fields[6], "2") << "rounds";
    EXPECT_EQ(fields[7], median);
    EXPECT_EQ(fields[14], tools::exactNumber(h.median * 0.9));
    EXPECT_EQ(fields[15], tools::exactNumber(h.median * 1.1));
    EXPECT_EQ(fields[11], column == 0 ? "1" : ratio);
    EXPECT_EQ(fields[13], column == 0 ? "no" : significant);

    // The figures per element beside the times, with the caches named.
    const double n = static_cast<double>(h.N);
    for (const auto& [title, value] :
         std::initializer_list<std::pair<const char*, double>>{
             {"instructions per element", 10 * n},
             {"branches per element", n},
             {"mispredicted branches per element", n / 4},
             {"first-level data misses per element", n / 16},
             {"last-level misses per element", n / 64}}) {
      const std::vector<std::string> cells =
          markdownRow(markdown, h.input, title, h.N);
      ASSERT_EQ(cells.size(), 2u) << title << "\n" << markdown;
      EXPECT_EQ(cells[column], compare::perElementText(value)) << title;
    }
    EXPECT_NE(markdown.find("## Per element, under cachegrind\n\nThe timing "
                            "twin's sorts under cachegrind's cache and branch "
                            "simulation, less as many empty sorts of the same "
                            "inputs, over the elements sorted; simulated "
                            "caches: D1 48 KiB (64 B lines, 12-way).\n"),
              std::string::npos)
        << markdown;
    ASSERT_EQ(fields.size(), 36u) << csv[1 + row];
    EXPECT_EQ(fields[25], tools::exactNumber(10 * n));
    EXPECT_EQ(fields[26], tools::exactNumber(n));
    EXPECT_EQ(fields[27], tools::exactNumber(n / 4));
    EXPECT_EQ(fields[28], tools::exactNumber(n / 16));
    EXPECT_EQ(fields[29], tools::exactNumber(n / 64));
    // No verdict gave a datasheet: its columns are empty.
    for (size_t f = 30; f < 36; ++f) EXPECT_EQ(fields[f], "") << f;

    EXPECT_DOUBLE_EQ(aggregates[name + "_median"], h.median * 1e9);
    EXPECT_DOUBLE_EQ(aggregates[name + "_ci_low"], h.median * 0.9e9);
    EXPECT_DOUBLE_EQ(aggregates[name + "_ci_high"], h.median * 1.1e9);

    // N compares compares/(N log2 N) time low high ratio low high
    // significant not-significant instructions
    const std::vector<std::string>& point = chart[row];
    ASSERT_EQ(point.size(), 12u);
    EXPECT_EQ(point[0], std::to_string(h.N));
    EXPECT_EQ(point[1], std::to_string(3 * h.N));
    EXPECT_EQ(point[3], median);
    EXPECT_EQ(point[6], column == 0 ? "1" : ratio);
    if (column > 0) {
      EXPECT_EQ(point[9], h.significant ? ratio : "NaN");
      EXPECT_EQ(point[10], h.significant ? "NaN" : ratio);
    }
  }
}

// The datasheet of base, whose verdict passed, in every output; other's
// verdict failed, and it has none: "not known" where a cell is due, and
// nothing where a value would be.
TEST(CompareWritersTest, EveryOutputShowsTheDatasheetOfTheVerdictThatGaveOne) {
  const std::vector<protocol::DatasheetField> sheet{
      {"stable", "no (N = 2: [0, 0] → positions 0 and 1 swapped)"},
      {"extra memory", "heap none; stack constant (152 B at N = 64) on random"},
      {"extra memory at most",
       "heap ~ log N (52 B at N = 64); stack constant (152 B at N = 64) on "
       "sorted"},
      {"in place", "yes"},
      {"adaptive",
       "sorted 1.03×, reversed 0.97× the compares of random at N = 64; "
       "moves: sorted 1.05×, reversed 0.94×"},
      {"worst input found",
       "sorted, compares ~ N log N (1.03× random's at N = 64)"}};
  std::vector<compare::InputResults> inputs = handResults();
  for (compare::InputResults& input : inputs) {
    for (compare::ProgramResult& result : input.results) {
      result.program.verdict = "sortbench-" + result.program.label;
    }
    input.results[0].verdictNote = "passed at all 2 sizes";
    input.results[0].datasheet = sheet;
    input.results[1].verdictNote = "FAILED: out of order at N = 8";
  }
  const std::vector<compare::AnalysedInput> analysis = handAnalysis(inputs);
  const std::vector<compare::ReportBlock> blocks =
      compare::reportBlocks(analysis, 2);
  const std::string markdown = compare::markdownOf(blocks);

  // The table comes once, as the kind of sort is the same on every input;
  // each input's summary says it in short.
  const size_t table = markdown.find("## Datasheet\n");
  ASSERT_NE(table, std::string::npos) << markdown;
  EXPECT_EQ(markdown.find("## Datasheet\n", table + 1), std::string::npos);
  EXPECT_LT(table, markdown.find("# Input: random\n"));
  std::string header = "| program |";
  std::string base = "| base |";
  std::string other = "| other |";
  for (const protocol::DatasheetField& field : sheet) {
    header += " " + field.field + " |";
    base += " " + field.value + " |";
    other += " not known (its verdict failed) |";
  }
  EXPECT_NE(markdown.find(header + "\n|---|---|---|---|---|---|---|\n" + base +
                              "\n" + other + "\n",
                          table),
            std::string::npos)
      << markdown;
  for (const char* input : {"random", "sorted"}) {
    const size_t section = markdown.find(std::string("# Input: ") + input);
    const size_t summary = markdown.find(
        "- base: stable: no, in place: yes (heap ~ log N), adaptive: sorted "
        "1.03×, worst input found: sorted, compares ~ N log N\n"
        "- other: datasheet not known (its verdict failed)\n",
        section);
    EXPECT_LT(summary, markdown.find("## Counts", section)) << input;
  }

  // CSV: the fields on each of base's rows, none on other's.
  const std::vector<std::string> csv =
      sbtest::splitLines(compare::csvReport(analysis));
  ASSERT_EQ(csv.size(), 1 + std::size(kHand));
  const std::vector<std::string> names = csvFields(csv[0]);
  ASSERT_EQ(names.size(), 36u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 30, names.end()),
            (std::vector<std::string>{"stable", "extra_memory",
                                      "extra_memory_at_most", "in_place",
                                      "adaptive", "worst_input_found"}));
  for (size_t row = 1; row < csv.size(); ++row) {
    const std::vector<std::string> fields = csvFields(csv[row]);
    ASSERT_EQ(fields.size(), 36u) << csv[row];
    for (size_t f = 0; f < sheet.size(); ++f) {
      EXPECT_EQ(fields[30 + f], fields[0] == "base" ? sheet[f].value : "")
          << csv[row];
    }
  }

  // JSON: a string in the context per field of base, none of other.
  const JsonValue json =
      sbtest::parseJson(compare::jsonReport(analysis, compare::JsonContext{}));
  const JsonValue& context = json["context"];
  size_t keys = 0;
  for (const std::string& key : context.keys()) {
    if (key.starts_with("sortbench_datasheet:")) ++keys;
    EXPECT_FALSE(key.starts_with("sortbench_datasheet:other")) << key;
  }
  EXPECT_EQ(keys, sheet.size());
  EXPECT_EQ(context["sortbench_datasheet:base:stable"].string(),
            sheet[0].value);
  EXPECT_EQ(context["sortbench_datasheet:base:extra_memory_at_most"].string(),
            sheet[2].value);
  EXPECT_EQ(context["sortbench_datasheet:base:worst_input_found"].string(),
            sheet[5].value);

  // The page: a card per program, its fields under their names.
  const std::string html =
      compare::htmlReport(blocks, {"base", "other"}, {}, {}, "footer");
  EXPECT_NE(html.find("<section class=\"card\"><h4>base</h4><dl><dt>stable"
                      "</dt><dd>no (N = 2: [0, 0] → positions 0 and 1 "
                      "swapped)</dd><dt>extra memory</dt>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<section class=\"card\"><h4>other</h4><dl><dt>stable"
                      "</dt><dd>not known (its verdict failed)</dd>"),
            std::string::npos);
  EXPECT_EQ(html.find("<th scope=\"col\">extra memory at most</th>"),
            std::string::npos);
}

}  // namespace
