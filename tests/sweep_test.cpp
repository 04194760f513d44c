// End-to-end runs of the shipped program (empty sort body) in fresh folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "run_program.h"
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
  long fileSizeLimit;
  const char* errors;  // all of standard error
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
  options.fileSizeLimitBytes = c.fileSizeLimit;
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
  EXPECT_EQ(result.err, c.errors);
  if (c.out == StdoutTarget::kCapture) {
    EXPECT_TRUE(sbtest::consoleMatches(result.out, expectedConsole()));
  } else if (c.out == StdoutTarget::kFirstLineOnly) {
    EXPECT_EQ(result.out, "KV7:  mySort() \n");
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
            StdoutTarget::kCapture, false, 0,
            "sortbench: cannot write data.csv: Is a directory\n", false},
        LostOutputCase{
            "DataFileIsFull",
            [](const fs::path& d) {
              fs::create_symlink("/dev/full", d / "data.csv");
            },
            StdoutTarget::kCapture, false, 0,
            "sortbench: cannot write data.csv: No space left on device\n",
            false},
        LostOutputCase{
            "FolderNotWritable", nullptr, StdoutTarget::kCapture, true, 0,
            "sortbench: cannot write data.csv: Permission denied\n", false},
        LostOutputCase{"DataFileOverTheFileSizeLimit", nullptr,
                       StdoutTarget::kCapture, false, 2000,
                       "sortbench: cannot write data.csv: File too large\n",
                       false},
        LostOutputCase{"StdoutIsFull", nullptr, StdoutTarget::kDevFull, false,
                       0,
                       "sortbench: cannot write standard output: No space "
                       "left on device\n",
                       true},
        LostOutputCase{"StdoutIsClosed", nullptr, StdoutTarget::kClosed, false,
                       0,
                       "sortbench: cannot write standard output: Bad file "
                       "descriptor\n",
                       true},
        LostOutputCase{"ReaderClosesThePipeAfterTheFirstLine", nullptr,
                       StdoutTarget::kFirstLineOnly, false, 0,
                       "sortbench: cannot write standard output: Broken "
                       "pipe\n",
                       true},
        // Each lost output keeps its own reason.
        LostOutputCase{"BothOutputsFail", nullptr, StdoutTarget::kDevFull,
                       false, 2000,
                       "sortbench: cannot write data.csv: File too large\n"
                       "sortbench: cannot write standard output: No space "
                       "left on device\n",
                       false}),
    [](const ::testing::TestParamInfo<LostOutputCase>& param) {
      return std::string(param.param.name);
    });

// With arguments the program runs no sweep: --help and --version answer on
// standard output, anything else is a usage error, and data.csv is neither
// created nor touched.
TEST_F(SweepTest, AnswersArgumentsWithoutTouchingTheDataFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // standard output starts with this
    std::string err;
  };
  const std::string version = std::string("sortbench ") + SORTBENCH_VERSION +
                              "\nsort body: src/sort_body_empty.cpp\n";
  const std::string usage =
      "Usage: sortbench [--input NAME] [--sizes LIST | --trace N] [--inputs] "
      "[--help | --version]\n";
  const std::string try_ = "Try 'sortbench --help'\n";
  const std::vector<Case> cases{
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"--svg"}, 2, "", "sortbench: unknown option '--svg'\n" + usage + try_},
      {{"-x"}, 2, "", "sortbench: unknown option '-x'\n" + usage + try_},
      {{"--help=yes"},
       2,
       "",
       "sortbench: option '--help' takes no value\n" + usage + try_},
      {{"data.csv"},
       2,
       "",
       "sortbench: unexpected argument 'data.csv'\n" + usage + try_},
      {{"--help", "x"},
       2,
       "",
       "sortbench: unexpected argument 'x'\n" + usage + try_},
      {{"--", "--help"},
       2,
       "",
       "sortbench: unexpected argument '--help'\n" + usage + try_},
      {{"--vers"}, 0, version, ""},
  };
  const std::string oldData = "a data file from before\n";
  const auto oldTime =
      fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const bool withDataFile : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = ::testing::PrintToString(c.args);
      if (withDataFile) {
        std::ofstream(dataFile()) << oldData;
        fs::last_write_time(dataFile(), oldTime);
      } else {
        fs::remove(dataFile());
      }
      RunOptions options;
      options.args = c.args;
      const RunResult result = run(options);
      EXPECT_EQ(result.exitStatus, c.status) << what;
      EXPECT_TRUE(result.out.starts_with(c.outStart)) << what << result.out;
      if (c.status != 0) {
        EXPECT_EQ(result.out, "") << what;
      }
      EXPECT_EQ(result.err, c.err) << what;
      if (withDataFile) {
        EXPECT_EQ(sbtest::readFile(dataFile()), oldData) << what;
        EXPECT_EQ(fs::last_write_time(dataFile()), oldTime) << what;
      } else {
        EXPECT_TRUE(fs::is_empty(dir())) << what;
      }
    }
  }
  // The help says what the program does, what it writes, how to plug in a
  // sort, the exit statuses and where to read more.
  RunOptions help;
  help.args = {"--help"};
  const std::string text = run(help).out;
  for (const char* part : {"data.csv", "sortBody",
                           "-DSORT_BODY=", "Exit status: 0", "README.md"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

// A named input: the same formats, with the input named on the line after
// the banner and after the data file's header; sorted data stay sorted
// under the empty body, so no check fails.
TEST_F(SweepTest, RunsTheSweepOnANamedInput) {
  RunOptions options;
  options.args = {"--input", "sorted"};
  const RunResult result = run(options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "KV7:  mySort() ");
  EXPECT_EQ(lines[1], "# input: sorted");
  EXPECT_EQ(lines[2], "Initial Values: ");
  EXPECT_EQ(lines[3], "1, 2, ");
  EXPECT_EQ(lines.back(), "DONE");
  EXPECT_EQ(result.out.find("ERROR"), std::string::npos);
  const std::vector<std::string> data =
      sbtest::splitLines(sbtest::readFile(dataFile()));
  ASSERT_EQ(data.size(), 142u);
  EXPECT_EQ(data[0], "N, Category, Count");
  EXPECT_EQ(data[1], "# input: sorted");
  EXPECT_EQ(data[2], "2, compares, 0");

  // --inputs lists them all, a line each with its definition.
  options.args = {"--inputs"};
  const std::vector<std::string> listed = sbtest::splitLines(run(options).out);
  ASSERT_EQ(listed.size(), 12u);
  EXPECT_TRUE(listed[0].starts_with("random ")) << listed[0];
  EXPECT_TRUE(listed[11].starts_with("adversary ")) << listed[11];
  options.args = {"--input=bogus"};
  const RunResult bogus = run(options);
  EXPECT_EQ(bogus.exitStatus, 2);
  EXPECT_TRUE(bogus.err.starts_with(
      "sortbench: option '--input' takes the name of an input (--inputs "
      "lists them), not 'bogus'\n"))
      << bogus.err;
  // A slip of the keys is answered with the input meant.
  options.args = {"--input=sortd"};
  const RunResult slip = run(options);
  EXPECT_EQ(slip.exitStatus, 2);
  EXPECT_TRUE(slip.err.starts_with(
      "sortbench: option '--input' takes the name of an input (--inputs "
      "lists them), not 'sortd': the nearest input is 'sorted'\n"))
      << slip.err;
}

// With too little address space for an array, the run stops at that size
// with one line on standard error; whatever it wrote before is whole. The
// limit is raised step by step, from one too small to start the program,
// until the first at which only the last array fails. (Under the smallest
// limits the data file's buffer cannot be had either: a second line.)
TEST_F(SweepTest, StopsWithOneLineWhenAnArrayCannotBeAllocated) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so "
                  "an address-space limit cannot run under it";
#endif
  const std::regex message(
      R"(sortbench: cannot allocate the work array of N = ([0-9]+) \(([0-9]+) bytes\)\n)"
      R"((sortbench: cannot write data.csv: Cannot allocate memory\n)?)");
  const std::vector<std::string> golden =
      sbtest::splitLines(sbtest::readFile(kGoldenDataFile));
  int64_t failedAt = 0;
  std::string lastErrors;
  for (long limit = 2L << 20; limit <= 64L << 20 && failedAt != 1 << 20;
       limit += 256L << 10) {
    RunOptions options;
    options.addressSpaceLimitBytes = limit;
    const RunResult result = run(options);
    if (!result.out.starts_with("KV7:  mySort() \n")) continue;  // too small
    ASSERT_EQ(result.exitStatus, 1) << "limit " << limit << ": " << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.err, match, message)) << result.err;
    failedAt = std::stoll(match[1]);
    lastErrors = result.err;
    EXPECT_EQ(std::stoll(match[2]), 4 * failedAt);

    // The passes before failedAt, whole in both outputs, and no later one.
    std::vector<sbtest::PassOutcome> before;
    for (const sbtest::PassOutcome& p : passes()) {
      if (p.N < failedAt) before.push_back(p);
    }
    ASSERT_EQ(int64_t{2} << before.size(), failedAt) << "not a size";
    EXPECT_TRUE(sbtest::consoleMatches(result.out,
                                       sbtest::expectedConsole(before, false)));
    if (match[3].matched) continue;
    std::string rows;
    for (size_t i = 0; i < 1 + 7 * before.size(); ++i) rows += golden[i] + "\n";
    EXPECT_EQ(sbtest::readFile(dataFile()), rows) << "N = " << failedAt;
  }
  EXPECT_EQ(failedAt, 1 << 20) << "no limit left only the last array short";
  EXPECT_EQ(lastErrors,
            "sortbench: cannot allocate the work array of N = 1048576 "
            "(4194304 bytes)\n");
}

}  // namespace
