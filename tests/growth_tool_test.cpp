// End-to-end runs of sortbench-growth on what real runs wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGrowthTool = SORTBENCH_GROWTH;
const fs::path kHeapSortProgram = SORTBENCH_HEAP_SORT_PROGRAM;
const fs::path kGoldenDataFile = SORTBENCH_GOLDEN_DATA;
const std::string kUsage =
    "usage: sortbench-growth data.csv [console-report.txt] [-o growth.png]\n"
    "Try 'sortbench-growth --help'";

// Width and height of a PNG file, or {0, 0} when it is not one.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
  const std::string data = sbtest::readFile(file);
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (data.size() < 24 || data.compare(0, 8, signature) != 0 ||
      data.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto bigEndian = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
      v = v << 8 | static_cast<unsigned char>(data[at + i]);
    }
    return v;
  };
  return {bigEndian(16), bigEndian(20)};
}

class GrowthToolTest : public ::testing::Test {
 protected:
  sbtest::RunResult growthTool(std::vector<std::string> args,
                               bool emptyPath = false) const {
    sbtest::RunOptions options;
    options.program = kGrowthTool;
    options.args = std::move(args);
    options.workDir = dir_.path();
    options.emptyPath = emptyPath;
    return sbtest::runProgram(options);
  }
  const fs::path& dir() const { return dir_.path(); }
  // The names in the folder, so that a test sees what a run left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  sbtest::TempDir dir_;
};

TEST_F(GrowthToolTest, FitsAndChartsAHeapSortRun) {
  sbtest::RunOptions run;
  run.program = kHeapSortProgram;
  run.workDir = dir();
  const sbtest::RunResult sweep = sbtest::runProgram(run);
  ASSERT_EQ(sweep.exitStatus, 0);
  std::ofstream(dir() / "console-report.txt") << sweep.out;

  const sbtest::RunResult result =
      growthTool({"data.csv", "console-report.txt", "-o", "chart.png"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  ASSERT_EQ(lines.size(), 5u) << result.out;
  EXPECT_TRUE(lines[0].starts_with("compares  ~ 1.8")) << lines[0];
  EXPECT_TRUE(lines[0].find(" N log N   (rms ") != std::string::npos)
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("swaps     ~ 0.9")) << lines[1];
  EXPECT_TRUE(lines[1].find(" N log N   (rms ") != std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2],
            "copies    all zero: the sort body made no counted calls");
  EXPECT_TRUE(lines[3].starts_with("time      ")) << lines[3];
  EXPECT_EQ(lines[4], "chart: chart.png");
  EXPECT_EQ(pngSize(dir() / "chart.png"),
            (std::pair<uint32_t, uint32_t>{1200, 900}));
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "chart.png", "console-report.txt", "data.csv"}));
}

TEST_F(GrowthToolTest, ChartsTheEmptyBodyWithoutAReport) {
  fs::copy_file(kGoldenDataFile, dir() / "data.csv");
  const sbtest::RunResult result = growthTool({"data.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            "compares  all zero: the sort body made no counted calls\n"
            "swaps     all zero: the sort body made no counted calls\n"
            "copies    all zero: the sort body made no counted calls\n"
            "chart: growth.png\n");
  EXPECT_EQ(pngSize(dir() / "growth.png"),
            (std::pair<uint32_t, uint32_t>{1200, 900}));
}

TEST_F(GrowthToolTest, BadInputFailsWithStatusTwoAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::string data;  // written as data.csv unless empty
    std::vector<std::string> args;
    std::string error;
  };
  const std::string golden = sbtest::readFile(kGoldenDataFile);
  const std::vector<Case> cases{
      {"missing file",
       "",
       {"nothing.csv"},
       "sortbench-growth: cannot open nothing.csv: No such file or directory"},
      {"bad header",
       "N, Category\n",
       {"data.csv"},
       "sortbench-growth: data.csv:1: expected the header \"N, Category, "
       "Count\""},
      {"truncated",
       golden.substr(0, golden.find("8, compares")),
       {"data.csv"},
       "sortbench-growth: data.csv:16: truncated: the file ends before the "
       "compares row of N = 8"},
      {"bad report",
       golden,
       {"data.csv", "data.csv"},
       "sortbench-growth: data.csv:142: truncated: no time for N = 2"},
      {"unknown option",
       golden,
       {"data.csv", "--svg"},
       "sortbench-growth: unknown option '--svg'\n" + kUsage},
      {"no input",
       golden,
       {},
       "sortbench-growth: no data file given\n" + kUsage},
      {"no chart name",
       golden,
       {"data.csv", "-o"},
       "sortbench-growth: -o needs a file name\n" + kUsage},
      {"three inputs",
       golden,
       {"data.csv", "data.csv", "data.csv"},
       "sortbench-growth: unexpected argument 'data.csv'\n" + kUsage},
  };
  for (const Case& c : cases) {
    fs::remove(dir() / "data.csv");
    if (!c.data.empty()) std::ofstream(dir() / "data.csv") << c.data;
    const sbtest::RunResult result = growthTool(c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.what;
    EXPECT_EQ(result.err, c.error + "\n") << c.what;
    EXPECT_FALSE(fs::exists(dir() / "growth.png")) << c.what;
    EXPECT_EQ(entries().size(), c.data.empty() ? 0u : 1u) << c.what;
  }
}

TEST_F(GrowthToolTest, AnswersHelpAndVersionOnStandardOutput) {
  const sbtest::RunResult help = growthTool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with(
      "usage: sortbench-growth data.csv [console-report.txt] [-o "
      "growth.png]\n"))
      << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  const sbtest::RunResult version = growthTool({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out,
            std::string("sortbench-growth ") + SORTBENCH_VERSION + "\n");
  EXPECT_TRUE(entries().empty());
}

TEST_F(GrowthToolTest, SaysSoWhenGnuplotIsMissing) {
  fs::copy_file(kGoldenDataFile, dir() / "data.csv");
  const sbtest::RunResult result = growthTool({"data.csv"}, true);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "sortbench-growth: no chart drawn: gnuplot not found on PATH "
            "(Debian package gnuplot-nox)\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"data.csv"});
}

}  // namespace
