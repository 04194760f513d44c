// The verdict on every example and test body: run over the sweep's own
// data, each body gets the verdict it deserves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "protocol.h"
#include "run_program.h"

namespace {

// A work clock under which no sort comes near the default time limit, and
// one under which a quadratic sort reaches a limit of seconds at sizes it
// sorts in moments.
constexpr double kFastWork = 1e-12;
constexpr double kSlowWork = 1e-7;

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> lines;  // each is part of a line of the output
  std::string lastStart;           // the last line starts with this
  // The verdict's clock: seconds per counted operation, so that which
  // sizes fit in a time limit follows from the counts alone and not from
  // the machine's speed; 0 for the real clock, where the time limit is
  // what the case is about.
  double workClock = kFastWork;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VerdictTest : public ::testing::TestWithParam<Case> {};

TEST_P(VerdictTest, GivesTheBodyItsVerdict) {
  const Case& c = GetParam();
  const sbtest::TempDir dir;
  sbtest::RunOptions options;
  options.program = c.program;
  options.args = c.args;
  options.workDir = dir.path();
  if (c.workClock > 0) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "%g", c.workClock);
    options.environment.push_back(std::string("SORTBENCH_VERDICT_WORK_CLOCK=") +
                                  clock);
  }
  const sbtest::RunResult result = sbtest::runProgram(options);
  EXPECT_EQ(result.exitStatus, c.status) << result.out << result.err;
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("verdict on the sort body ")) << lines[0];
  for (const std::string& wanted : c.lines) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              return line.find(wanted) != std::string::npos;
                            }))
        << "no line holds \"" << wanted << "\" in\n"
        << result.out;
  }
  EXPECT_TRUE(lines.back().starts_with(c.lastStart)) << result.out;
  // Every line is one that the tools read as a verdict's: a reworded
  // message is caught here, not taken for something else.
  for (const std::string& line : lines) {
    EXPECT_TRUE(protocol::readVerdictLine(line)) << line;
  }
  if (c.status == 0 && c.args.empty()) {
    // Every size of the sweep's own data, and of every other input up to
    // N = 16384.
    const auto ok = [&](const std::string& start) {
      return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.starts_with(start + "N = ") &&
               line.find(": ok (") != std::string::npos;
      });
    };
    EXPECT_EQ(ok(""), 20);
    for (const char* input : {"sorted", "equal", "zipf", "adversary"}) {
      EXPECT_EQ(ok(std::string(input) + ": "), 14) << input;
    }
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "certification: ok (1260 cases)"),
        lines.end());
  }
}

const std::string kPassed = "verdict: passed at all 20 sizes (random; ";
const std::string kFewerCompares =
    "fewer counted comparisons than any comparison sort needs: comparisons "
    "outside myCompare, or not a comparison sort (0 counted, at least ";
const std::string kFailed = "verdict: FAILED: ";

// Which sizes a broken body fails at depends in part on the data, that is
// on the C library's rand(); the rows name only what the body guarantees.
INSTANTIATE_TEST_SUITE_P(
    Bodies, VerdictTest,
    ::testing::Values(
        Case{"HeapSort",
             SORTBENCH_VERDICT_heap_sort,
             {},
             0,
             {"N = 1048576: ok ("},
             kPassed},
        // The median of three does not save it from the adversary, which
        // the verdict reports but does not fail.
        Case{"QuickSort",
             SORTBENCH_VERDICT_quick_sort,
             {},
             0,
             {"warning: adversary: ", "N log2 N), quadratic on this input"},
             kPassed},
        Case{"ShellSort", SORTBENCH_VERDICT_shell_sort, {}, 0, {}, kPassed},
        Case{"MergeSort", SORTBENCH_VERDICT_merge_sort, {}, 0, {}, kPassed},
        Case{"StudentMergeSort",
             SORTBENCH_VERDICT_student_merge_sort,
             {},
             0,
             {},
             kPassed},
        // Quadratic on sorted, reversed and equal inputs and under the
        // adversary: said, not failed.
        Case{"LomutoQuickSort",
             SORTBENCH_VERDICT_quick_lomuto,
             {},
             0,
             {"warning: sorted: 134209536 compares at N = 16384 (585 N log2 "
              "N), quadratic on this input",
              "warning: reversed: ", "warning: equal: ",
              "warning: adversary: 134209536 compares at N = 16384"},
             kPassed},
        // Honest ways to move values: through pointers into the middle of
        // the array, and by holding one in a local.
        Case{"SortsSubarrays",
             SORTBENCH_VERDICT_sorts_subarrays,
             {},
             0,
             {},
             kPassed},
        // An insertion sort: quadratic, so only to N = 16384.
        Case{"HoldsAValue",
             SORTBENCH_VERDICT_holds_a_value,
             {"--max-n", "16384"},
             0,
             {"N = 16384: ok ("},
             "verdict: passed at all 14 sizes (random; "},
        // Slow is not wrong: with a limit of seconds, the sizes that would
        // not fit are skipped and named, and the verdict passes up to them.
        // The work clock makes the quadratic growth of its time exact.
        Case{"SlowButRight",
             SORTBENCH_VERDICT_holds_a_value,
             {"--input", "random", "--time-limit", "5"},
             0,
             {"N = 8192: skipped: at the measured growth (N^2) it would take "
              "about "},
             "verdict: passed up to N = 4096 (random); skipped at the time "
             "limit from N = 8192",
             kSlowWork},
        // Wrong and slow: the last line names the rules broken, not the
        // sizes the limit left out.
        Case{"SwapsByHandSlowly",
             SORTBENCH_VERDICT_bubble_by_hand,
             {"--input", "random", "--time-limit", "5"},
             1,
             {"N = 8192: skipped: at the measured growth (N^2) it would take "
              "about "},
             kFailed + "writes outside arrSwap/myCopy at N = 2; the result "
                       "was not produced by the counted exchanges and copies "
                       "at N = 2",
             kSlowWork},
        // std::sort counts nothing: both honesty rules fail, by design.
        Case{"StdSort",
             SORTBENCH_VERDICT_std_sort,
             {},
             1,
             {"N = 1048576: writes outside arrSwap/myCopy: ",
              "N = 1048576: " + kFewerCompares},
             kFailed},
        Case{"OutOfOrderAtOneSize",
             SORTBENCH_VERDICT_out_of_order_once,
             {},
             1,
             {"sorted: N = 4096: out of order: a[0] = ", "N = 2048: ok ("},
             "verdict: FAILED: out of order at N = 4096 (sorted)"},
        // The checksum cannot see this; the verdict can.
        Case{"KeepsTheSum",
             SORTBENCH_VERDICT_keeps_the_sum,
             {},
             1,
             {"N = 32: ok (", "N = 64: values changed: the result has a["},
             kFailed + "values changed at N = "},
        Case{"LosesAValue",
             SORTBENCH_VERDICT_loses_value,
             {},
             1,
             {": values changed: the result has a[0] = "},
             kFailed},
        Case{"LeavesTheDataUnsorted",
             SORTBENCH_VERDICT_counted_only,
             {},
             1,
             {"N = 1048576: out of order: a["},
             kFailed},
        Case{"SortedThenSwapped",
             SORTBENCH_VERDICT_sorted_wrongly,
             {},
             1,
             {"N = 16: out of order: a[0] = "},
             kFailed},
        Case{"UncountedSwaps",
             SORTBENCH_VERDICT_uncounted_swaps,
             {},
             1,
             {"N = 1048576: writes outside arrSwap/myCopy: "},
             kFailed},
        Case{"UncountedCompares",
             SORTBENCH_VERDICT_uncounted_compares,
             {},
             1,
             {"N = 1048576: " + kFewerCompares},
             kFailed},
        Case{"DrawsFromRand",
             SORTBENCH_VERDICT_draws_rand,
             {},
             1,
             {"N = 2: the body drew from rand() (or seeded it): that changes "
              "the data of every later size",
              "N = 1048576: ok ("},
             "verdict: FAILED: the body drew from rand() (or seeded it) at N = "
             "2"},
        // The real clock: the body never returns from its first sort.
        Case{"NeverReturns",
             SORTBENCH_VERDICT_never_returns,
             {"--time-limit", "2"},
             1,
             {"time limit of 2 s passed while sorting N = "},
             "verdict: FAILED: ",
             0},
        // Right on the sweep's random data, wrong on all equal values: the
        // failure names the input and the size.
        Case{"WrongOnEqualInput",
             SORTBENCH_VERDICT_wrong_on_equal,
             {},
             1,
             {"equal: N = 16: values changed: ", "N = 1048576: ok ("},
             "verdict: FAILED: values changed at N = 16 (equal)"},
        // Ending the program from inside the body is a failure, said.
        Case{"EndsTheProgram",
             SORTBENCH_VERDICT_exits_at_4096,
             {},
             1,
             {"sorted: N = 4096: the body ended the program"},
             "verdict: FAILED: the body ended the program at N = 4096 "
             "(sorted)"},
        // Dishonest counts: set by hand, made by calls that did no work, or
        // beside comparisons made another way.
        Case{"SetsTheCountersByHand",
             SORTBENCH_VERDICT_sets_counters,
             {},
             1,
             {"N = 16384: counters changed outside myCompare/arrSwap/myCopy: "
              "compares 327680 counted by the primitives 0, swaps 16384 "
              "counted by the primitives 0"},
             kFailed},
        Case{"FakesItsMoves",
             SORTBENCH_VERDICT_fakes_moves,
             {},
             1,
             {"N = 64: the result was not produced by the counted exchanges "
              "and copies: a[",
              "adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             kFailed},
        // An insertion sort, quadratic: it stops at its first failure.
        Case{"ComparesPlainly",
             SORTBENCH_VERDICT_compares_plainly,
             {"--fail-fast"},
             1,
             {"adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             "verdict: FAILED: compared outside myCompare at N = 64 "
             "(adversary)"},
        Case{"SwapsByHand",
             SORTBENCH_VERDICT_bubble_by_hand,
             {"--fail-fast"},
             1,
             {"N = 100: writes outside arrSwap/myCopy: ",
              " of 1260 (--fail-fast stopped there)"},
             kFailed + "writes outside arrSwap/myCopy at N = 100 "
                       "(certification "}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.name);
    });

// The verdict program has the manners of every other program: help and
// version on standard output, usage errors with status 2, and a lost
// standard output is a failure, said as such.
TEST(VerdictProgramTest, AnswersLikeEveryOtherProgram) {
  const std::string name =
      std::filesystem::path(SORTBENCH_VERDICT_heap_sort).filename().string();
  const std::string usage =
      "Usage: " + name + " [OPTION]...\nTry '" + name + " --help'\n";
  struct Manner {
    std::vector<std::string> args;
    sbtest::StdoutTarget out;
    int status;
    std::string outStart;
    std::string err;
  };
  const auto kCapture = sbtest::StdoutTarget::kCapture;
  const std::vector<Manner> cases{
      {{"--help"}, kCapture, 0, "Usage: " + name + " [OPTION]...\n", ""},
      {{"--version"}, kCapture, 0, name + " " + SORTBENCH_VERSION + "\n", ""},
      {{"x"}, kCapture, 2, "", name + ": unexpected argument 'x'\n" + usage},
      {{"--time-limit", "1e10"},
       kCapture,
       2,
       "",
       name +
           ": option '--time-limit' takes at most 1e+09 seconds, not '1e10'\n" +
           usage},
      {{"--time-limit=inf"},
       kCapture,
       2,
       "",
       name +
           ": option '--time-limit' takes at most 1e+09 seconds, not 'inf'\n" +
           usage},
      {{"--time-limit", "0"},
       kCapture,
       2,
       "",
       name + ": option '--time-limit' takes seconds above 0, not '0'\n" +
           usage},
      // The longest limit it takes is no limit at all, not an overflow.
      {{"--time-limit=1000000000"},
       kCapture,
       0,
       protocol::headerLine("examples/heap_sort.cpp"),
       ""},
      {{},
       sbtest::StdoutTarget::kDevFull,
       1,
       "",
       name + ": cannot write standard output: No space left on device\n"},
      {{},
       sbtest::StdoutTarget::kFirstLineOnly,
       1,
       protocol::headerLine("examples/heap_sort.cpp") + "\n",
       name + ": cannot write standard output: Broken pipe\n"},
  };
  for (const Manner& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = SORTBENCH_VERDICT_heap_sort;
    options.args = c.args;
    options.workDir = dir.path();
    options.out = c.out;
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, c.status) << what << result.err;
    EXPECT_EQ(result.signal, 0) << what;
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << what << result.out;
    if (c.status == 2) {
      EXPECT_EQ(result.out, "") << what;
    }
    EXPECT_EQ(result.err, c.err) << what;
  }
}

// A partition that runs off the end of the array on sorted input: the
// page after the array stops it, and the failure names the input.
TEST(VerdictProgramTest, CatchesARunOffTheEndOfTheArray) {
  const sbtest::TempDir dir;
  const sbtest::RunResult result = sbtest::runIn(
      dir.path(), SORTBENCH_VERDICT_runs_off_end, {"--input", "sorted"});
  EXPECT_NE(result.exitStatus, 0);
#ifdef __SANITIZE_ADDRESS__
  EXPECT_NE(result.err.find("heap-buffer-overflow"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("runs_off_end.cpp"), std::string::npos);
#else
  EXPECT_TRUE(result.out.ends_with(
      "sorted: N = 2: the body read or wrote past the end of the array\n"
      "verdict: FAILED: the body read or wrote past the end of the array at "
      "N = 2 (sorted)\n"))
      << result.out;
#endif
}

#ifdef SORTBENCH_VERDICT_writes_past_end
// Under AddressSanitizer only: a write one past the end of the array is
// reported with the body's file and line.
TEST(VerdictUnderSanitizersTest, NamesTheLineOfAWritePastTheEnd) {
  const sbtest::TempDir dir;
  const sbtest::RunResult result =
      sbtest::runIn(dir.path(), SORTBENCH_VERDICT_writes_past_end);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.err.find("heap-buffer-overflow"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("writes_past_end.cpp:8"), std::string::npos)
      << result.err;
}
#endif

}  // namespace
