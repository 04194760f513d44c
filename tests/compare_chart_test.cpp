// The chart of a comparison, read from its gnuplot script and data: the
// ratio axis that fits the ratios with 1 marked, significant ratios
// filled, the compares per N log2 N, colours for eight programs, and the
// grid of inputs with a panel of every kind; and an SVG drawn whole.
#include "compare_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "gnuplot.h"
#include "process.h"

namespace {

const std::vector<int64_t> kSizes{64, 256, 1024, 4096};
constexpr int kRounds = 14;

// A program taking factor times the first one's time in every round (the
// rounds drift a little), with compares of c N log2 N.
compare::ProgramResult programAt(const std::string& label, double factor,
                                 double c = 1.5) {
  compare::ProgramResult result = compare::resultAt(compare::Program{}, kSizes);
  result.program.label = label;
  result.timingRuns = kRounds;
  for (compare::SizeResult& size : result.sizes) {
    const double n = static_cast<double>(size.N);
    size.counts = compare::SizeResult::Counts{
        static_cast<int64_t>(c * n * std::log2(n)), 0, 0};
    for (int r = 0; r < kRounds; ++r) {
      const double round = 1e-9 * n * factor * (1 + 0.01 * (r % 4));
      size.rounds.emplace_back(std::vector<double>{round, round * 1.01});
    }
  }
  return result;
}

std::vector<compare::InputResults> oneInput(
    std::vector<compare::ProgramResult> results) {
  return {{"random", kSizes, std::move(results)}};
}

// The lines of text that hold part.
std::vector<std::string> linesWith(const std::string& text,
                                   const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The yrange after the ratio panel's title.
std::string ratioRange(const std::string& script) {
  const size_t at = script.find("time ratio to the first");
  const size_t range = script.find("set yrange [", at);
  return script.substr(range + 12, script.find(']', range) - range - 12);
}

TEST(CompareChartTest, RatioAxisFitsTheRatiosWithOneMarked) {
  struct Case {
    double factor;
    double low;  // the axis must reach below this and above high
    double high;
    double within;  // and stay within this factor of them
  };
  for (const Case& c : {Case{2, 1, 2, 1.3}, Case{0.5, 0.5, 1, 1.3},
                        Case{1.1, 1, 1.1, 1.3}, Case{30, 1, 30, 1.3}}) {
    const std::string script = compare::chartScript(compare::analyseInputs(
        oneInput({programAt("base", 1), programAt("other", c.factor)})));
    const std::string range = ratioRange(script);
    const double low = std::stod(range.substr(0, range.find(':')));
    const double high = std::stod(range.substr(range.find(':') + 1));
    EXPECT_LT(low, c.low) << c.factor;
    EXPECT_GT(low, c.low / c.within) << c.factor;
    EXPECT_GT(high, c.high) << c.factor;
    EXPECT_LT(high, c.high * c.within) << c.factor;
    EXPECT_EQ(range.find("0.1:10"), std::string::npos);
    EXPECT_EQ(linesWith(script, "1 with lines").size(), 1u) << c.factor;
  }
}

TEST(CompareChartTest, SignificantRatiosAreFilledAndOthersHollow) {
  std::vector<compare::ProgramResult> results{programAt("base", 1),
                                              programAt("slower", 2)};
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(results);
  const std::string script =
      compare::chartScript(compare::analyseInputs(oneInput(results)));
  // The significant ratios are drawn from column 10 with the program's
  // filled shape, the others from column 11 with its hollow one.
  EXPECT_EQ(linesWith(script, "using 1:10 with points lc rgb \"#0072B2\" pt 5")
                .size(),
            1u)
      << script;
  EXPECT_EQ(
      linesWith(script, "using 1:11 with points lc rgb \"#0072B2\" lw 1.5 pt 4")
          .size(),
      1u);
  std::istringstream data(
      compare::chartData(compare::analyseInputs(oneInput(results))));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    rows.emplace_back(std::istream_iterator<std::string>(fields),
                      std::istream_iterator<std::string>());
  }
  ASSERT_EQ(rows.size(), 2 * kSizes.size());
  for (size_t p = 0; p < 2; ++p) {
    for (size_t k = 0; k < kSizes.size(); ++k) {
      const std::vector<std::string>& row = rows[p * kSizes.size() + k];
      const bool significant = analysis[p][k].ratio->significant();
      EXPECT_EQ(row[9] == "NaN", !significant) << p << " " << k;
      EXPECT_EQ(row[10] == "NaN", significant) << p << " " << k;
    }
  }
  EXPECT_TRUE(analysis[1][3].ratio->significant());
}

TEST(CompareChartTest, DrawsComparesPerNLogTwoN) {
  const auto results =
      oneInput({programAt("base", 1, 1.5), programAt("more", 1, 2.5)});
  const std::string script =
      compare::chartScript(compare::analyseInputs(results));
  EXPECT_EQ(linesWith(script, "using 1:3 with linespoints").size(), 2u);
  std::istringstream data(compare::chartData(compare::analyseInputs(results)));
  std::vector<double> perNLogN;
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string n, compares, ratio;
    fields >> n >> compares >> ratio;
    perNLogN.push_back(std::stod(ratio));
  }
  ASSERT_EQ(perNLogN.size(), 8u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(perNLogN[k], 1.5, 0.01);
    EXPECT_NEAR(perNLogN[4 + k], 2.5, 0.01);
  }
}

TEST(CompareChartTest, EightProgramsHaveDistinctColoursAndNoBluesSideBySide) {
  std::vector<compare::ProgramResult> results;
  for (int p = 0; p < 8; ++p) {
    results.push_back(programAt("p" + std::to_string(p), 1 + 0.1 * p));
  }
  const std::string script =
      compare::chartScript(compare::analyseInputs(oneInput(results)));
  const std::regex colour("with linespoints lc rgb \"#([0-9A-F]{6})\"");
  std::vector<std::string> colours;
  for (const std::string& line :
       linesWith(script, "using 1:2 with linespoints")) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(line, match, colour)) << line;
    colours.push_back(match[1]);
  }
  ASSERT_EQ(colours.size(), 8u);
  EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), 8u);
  const auto blue = [](const std::string& hex) {
    const int r = std::stoi(hex.substr(0, 2), nullptr, 16);
    const int g = std::stoi(hex.substr(2, 2), nullptr, 16);
    const int b = std::stoi(hex.substr(4, 2), nullptr, 16);
    return b > r + 40 && b > g;
  };
  for (size_t p = 1; p < colours.size(); ++p) {
    EXPECT_FALSE(blue(colours[p - 1]) && blue(colours[p]))
        << colours[p - 1] << " " << colours[p];
  }
}

TEST(CompareChartTest, InputsGridHasAPanelOfEveryKindForEveryInput) {
  for (size_t inputs = 1; inputs <= 4; ++inputs) {
    std::vector<compare::InputResults> all;
    for (size_t i = 0; i < inputs; ++i) {
      all.push_back({"input" + std::to_string(i),
                     kSizes,
                     {programAt("base", 1), programAt("other", 1.5)}});
    }
    const std::string script =
        compare::chartScript(compare::analyseInputs(all));
    // One input: compares, per N log2 N, time and ratio one above the
    // other; more: a row per input of per N log2 N, time and ratio.
    const std::string layout =
        inputs == 1 ? "set multiplot layout 4,1"
                    : "set multiplot layout " + std::to_string(inputs) + ",3";
    EXPECT_NE(script.find(layout), std::string::npos) << inputs;
    const size_t panels = inputs == 1 ? 4 : 3 * inputs;
    EXPECT_EQ(linesWith(script, "plot ARG2").size(), panels) << inputs;
    EXPECT_EQ(script.find("multiplot next"), std::string::npos);
    EXPECT_EQ(script.find("no data"), std::string::npos);
    if (inputs > 1) {
      for (size_t i = 0; i < inputs; ++i) {
        for (const char* kind : {": compares per N log2 N", ": time (log-log)",
                                 ": time ratio to the first"}) {
          EXPECT_EQ(
              linesWith(script, "'input" + std::to_string(i) + kind).size(), 1u)
              << i << kind;
        }
      }
    }
  }
}

// A page's charts: as wide as its column, or on a phone one panel above
// the other, one key for them all and no right margin for one, both in
// the page's larger font; a file's chart as before.
TEST(CompareChartTest, PageAndPhoneChartsFitTheirWidths) {
  struct Case {
    tools::ChartShape shape;
    size_t inputs;
    std::string size;    // of the terminal, with its font
    std::string layout;  // of the panels
    bool oneKey;         // in the first panel only
    bool rightMargin;    // room for a key beside the panels
  };
  for (const Case& c : std::vector<Case>{
           {tools::ChartShape::kFile, 1,
            "size 1200,1680 enhanced font \"sans,11\"", "layout 4,1", false,
            true},
           {tools::ChartShape::kFile, 2,
            "size 1500,720 enhanced font \"sans,11\"", "layout 2,3", true,
            false},
           {tools::ChartShape::kPage, 1,
            "size 1100,1600 enhanced font \"sans,13\"", "layout 4,1", false,
            true},
           {tools::ChartShape::kPage, 2,
            "size 1100,680 enhanced font \"sans,13\"", "layout 2,3", true,
            false},
           {tools::ChartShape::kPhone, 1,
            "size 460,1600 enhanced font \"sans,13\"", "layout 4,1", true,
            false},
           {tools::ChartShape::kPhone, 2,
            "size 460,2400 enhanced font \"sans,13\"", "layout 6,1", true,
            false},
       }) {
    std::vector<compare::InputResults> all;
    for (size_t i = 0; i < c.inputs; ++i) {
      all.push_back({"input" + std::to_string(i),
                     kSizes,
                     {programAt("base", 1), programAt("other", 1.5)}});
    }
    const std::string script =
        compare::chartScript(compare::analyseInputs(all), c.shape);
    const std::string what = c.size + ", " + std::to_string(c.inputs);
    EXPECT_EQ(linesWith(script, c.size).size(), 2u) << what << "\n" << script;
    EXPECT_EQ(linesWith(script, "set multiplot " + c.layout).size(), 1u)
        << what;
    EXPECT_EQ(linesWith(script, "unset key").size(), c.oneKey ? 1u : 0u)
        << what;
    EXPECT_EQ(linesWith(script, "set rmargin").size(), c.rightMargin ? 1u : 0u)
        << what;
  }
}

TEST(CompareChartTest, DrawsAWholeSvg) {
  if (tools::findProgram("gnuplot").empty()) {
    GTEST_SKIP() << "gnuplot is not on PATH";
  }
  const auto results = oneInput({programAt("base", 1), programAt("other", 2)});
  std::string svg;
  ASSERT_EQ(
      tools::drawSvg(compare::chartScript(compare::analyseInputs(results)),
                     compare::chartData(compare::analyseInputs(results)), svg),
      "");
  EXPECT_TRUE(svg.starts_with("<?xml") || svg.starts_with("<svg")) << svg;
  EXPECT_NE(svg.find("width=\"1200\""), std::string::npos);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  while (!svg.empty() && std::isspace(static_cast<unsigned char>(svg.back()))) {
    svg.pop_back();
  }
  EXPECT_TRUE(svg.ends_with("</svg>"));
  // A script gnuplot cannot run gives the reason and no document.
  std::string none = "left as it was";
  EXPECT_NE(tools::drawSvg("set terminal nosuchterminal\n", "", none), "");
  EXPECT_EQ(none, "");
}

}  // namespace
