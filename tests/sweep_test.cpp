// End-to-end runs of the shipped program (empty sort body) in fresh folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "process.h"
#include "sweep_oracle.h"

namespace {

namespace fs = std::filesystem;
using sbtest::RunOptions;
using sbtest::RunResult;
using sbtest::StdoutTarget;

const fs::path kProgram = SORTBENCH_PROGRAM;
const fs::path kGoldenDataFile = SORTBENCH_GOLDEN_DATA;

class SweepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    passes_ = new std::vector<sbtest::PassOutcome>(sbtest::predictSweep());
  }
  static void TearDownTestSuite() {
    delete passes_;
    passes_ = nullptr;
  }
  static const std::vector<sbtest::PassOutcome>& passes() { return *passes_; }
  static std::vector<std::string> expectedConsole() {
    return sbtest::expectedConsole(*passes_);
  }

  RunResult run(RunOptions options = {}) const {
    if (options.program.empty()) options.program = kProgram;
    options.workDir = dir_.path();
    return sbtest::runProgram(options);
  }
  fs::path dataFile() const { return dir_.path() / "data.csv"; }
  const fs::path& dir() const { return dir_.path(); }

 private:
  static std::vector<sbtest::PassOutcome>* passes_;
  sbtest::TempDir dir_;
};

std::vector<sbtest::PassOutcome>* SweepTest::passes_ = nullptr;

TEST_F(SweepTest, WritesTheExactReportAndDataFile) {
  const RunResult result = run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(sbtest::readFile(dataFile()), sbtest::readFile(kGoldenDataFile));
  EXPECT_TRUE(sbtest::consoleMatches(result.out, expectedConsole()));
}

TEST_F(SweepTest, GoldenDataFileHasTheSweepShape) {
  // The golden file itself: 141 lines, and the reference rows of the last
  // size written in full.
  const std::string golden = sbtest::readFile(kGoldenDataFile);
  const std::vector<std::string> lines = sbtest::splitLines(golden);
  ASSERT_EQ(lines.size(), 141u);
  EXPECT_EQ(lines.front(), "N, Category, Count");
  EXPECT_EQ(lines[137], "1048576, (LOGARITHMIC), 20");
  EXPECT_EQ(lines[138], "1048576, (LINEARITHMIC), 2.09715e+07");
  EXPECT_EQ(lines[139],
            "1048576, (QUADRATIC)________________________, 1099511627776");
  EXPECT_EQ(lines[140],
            "1048576, (CUBIC)________________________, 1152921504606846976");
  // The predicted file for the empty body is the golden one, so the
  // prediction that the sort body variants are checked against is sound.
  EXPECT_EQ(sbtest::expectedDataFile(passes()), golden);
}

TEST_F(SweepTest, ReportsExactlyTheUnsortedSizesAndListsOnlySmallOnes) {
  const RunResult result = run();
  std::vector<int64_t> unsorted;
  std::vector<int64_t> sizes;
  for (int32_t power = sbtest::kFirstPower; power <= sbtest::kLastPower;
       ++power) {
    const std::vector<int32_t> values = sbtest::generatedValues(power);
    if (!std::is_sorted(values.begin(), values.end())) {
      unsorted.push_back(int64_t{1} << power);
    }
  }
  EXPECT_EQ(sbtest::sizesReportedUnsorted(result.out), unsorted);
  EXPECT_TRUE(sbtest::sizesReportedCorrupted(result.out).empty());

  // The listings come for N = 2 ... 64: the initial values of N = 2 are the
  // first two draws of the stream.
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  std::vector<size_t> listingSizes;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == "Initial Values: ") {
      listingSizes.push_back(static_cast<size_t>(
          std::count(lines[i + 1].begin(), lines[i + 1].end(), ',')));
    }
  }
  EXPECT_EQ(listingSizes, (std::vector<size_t>{2, 4, 8, 16, 32, 64}));
  const std::vector<int32_t> first = sbtest::generatedValues(1);
  EXPECT_EQ(lines.at(2),
            std::to_string(first[0]) + ", " + std::to_string(first[1]) + ", ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Print Stats"), 20);
}

TEST_F(SweepTest, TruncatesALongerDataFileFromBefore) {
  {
    std::ofstream old(dataFile());
    for (int i = 0; i < 1000; ++i) old << "old line " << i << '\n';
  }
  const RunResult result = run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(sbtest::readFile(dataFile()), sbtest::readFile(kGoldenDataFile));
}

TEST_F(SweepTest, RunsWholeOnASmallStack) {
  RunOptions options;
  options.stackLimitBytes = 1L << 20;
  const RunResult result = run(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(sbtest::readFile(dataFile()), sbtest::readFile(kGoldenDataFile));
  EXPECT_TRUE(sbtest::consoleMatches(result.out, expectedConsole()));
}

// A run whose data file or standard output cannot be written: the other
// output stays whole, standard error names what was lost and why, and the
// exit status is 1.
struct LostOutputCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;
  StdoutTarget out;
  bool asNobody;
  const char* error;
  bool dataFileWhole;
};

void PrintTo(const LostOutputCase& c, std::ostream* os) { *os << c.name; }

class LostOutputTest : public SweepTest,
                       public ::testing::WithParamInterface<LostOutputCase> {};

TEST_P(LostOutputTest, KeepsTheOtherOutputAndFailsWithOneLine) {
  const LostOutputCase& c = GetParam();
  if (c.asNobody && geteuid() != 0)
    GTEST_SKIP() << "needs root to drop to nobody";
  RunOptions options;
  options.out = c.out;
  options.asUserNobody = c.asNobody;
  if (c.asNobody) {
    // The folder is root's and not writable by others; nobody runs a copy
    // of the program kept inside it.
    options.program = dir() / "sortbench";
    fs::copy_file(kProgram, options.program);
    ASSERT_EQ(chmod(dir().c_str(), 0755), 0);
  }
  if (c.prepare) c.prepare(dir());

  const RunResult result = run(options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, std::string(c.error) + "\n");
  if (c.out == StdoutTarget::kCapture) {
    EXPECT_TRUE(sbtest::consoleMatches(result.out, expectedConsole()));
  }
  if (c.dataFileWhole) {
    EXPECT_EQ(sbtest::readFile(dataFile()), sbtest::readFile(kGoldenDataFile));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostOutputTest,
    ::testing::Values(
        LostOutputCase{
            "DataFileIsAFolder",
            [](const fs::path& d) { fs::create_directory(d / "data.csv"); },
            StdoutTarget::kCapture, false,
            "sortbench: cannot write data.csv: Is a directory", false},
        LostOutputCase{
            "DataFileIsFull",
            [](const fs::path& d) {
              fs::create_symlink("/dev/full", d / "data.csv");
            },
            StdoutTarget::kCapture, false,
            "sortbench: cannot write data.csv: No space left on device", false},
        LostOutputCase{
            "FolderNotWritable", nullptr, StdoutTarget::kCapture, true,
            "sortbench: cannot write data.csv: Permission denied", false},
        LostOutputCase{
            "StdoutIsFull", nullptr, StdoutTarget::kDevFull, false,
            "sortbench: cannot write standard output: No space left on device",
            true},
        LostOutputCase{
            "StdoutIsClosed", nullptr, StdoutTarget::kClosed, false,
            "sortbench: cannot write standard output: Bad file descriptor",
            true}),
    [](const ::testing::TestParamInfo<LostOutputCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
