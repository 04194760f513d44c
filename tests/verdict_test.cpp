// The verdict on the examples and on the test bodies whose faults only a
// real child shows (an end, a signal, a crash, a hang, what it writes, a
// sanitizer's report, a draw from rand(), comparisons outside myCompare,
// the primitives' own tallies): run over the sweep's own data, each body
// gets the verdict it deserves. What the rules say of a sort, and the
// lines of a tally, are verdict_render_test's.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "run_program.h"
#include "verdict_lines.h"

namespace {

// A work clock under which no sort comes near the default time limit, and
// one under which a quadratic sort reaches a limit of seconds at sizes it
// sorts in moments.
constexpr double kFastWork = 1e-12;
constexpr double kSlowWork = 1e-7;
// The seed of the rows that give none.
constexpr const char* kSeed = "1";

// Under AddressSanitizer the body's memory errors end it with the
// sanitizer's report, before the verdict's own guard could see them.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// AddressSanitizer ends a program with status 1, or with SIGABRT where
// its options ask it to abort (as the sanitize test preset's do).
std::string endedBySanitizer() {
  const char* options = std::getenv("ASAN_OPTIONS");
  const bool aborts =
      options != nullptr &&
      std::string(options).find("abort_on_error=1") != std::string::npos;
  return std::string(": the body ended the program: ") +
         (aborts ? "killed by SIGABRT (Aborted)" : "exit status 1") +
         ", after a sanitizer's report (above); reproduce: ";
}
const std::string kEndedBySanitizer = endedBySanitizer();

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
  // One seed for every row, so that which sizes a limit reaches and the
  // counts said are the same in every run.
  options.args = c.args;
  if (std::find(c.args.begin(), c.args.end(), "--seed") == c.args.end()) {
    options.args.insert(options.args.end(), {"--seed", kSeed});
  }
  options.workDir = dir.path();
  if (c.workClock > 0) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "%g", c.workClock);
    options.environment.push_back(std::string("SORTBENCH_VERDICT_WORK_CLOCK=") +
                                  clock);
  }
  const sbtest::RunResult result = sbtest::runProgram(options);
  EXPECT_EQ(result.exitStatus, c.status) << result.out << result.err;
  std::vector<std::string> lines = sbtest::splitLines(result.out);
  // The datasheet follows the last line of a body that passed; its own
  // test reads it.
  const auto datasheet = std::find(lines.begin(), lines.end(),
                                   std::string(protocol::kDatasheetStart));
  const bool hasDatasheet = datasheet != lines.end();
  for (auto field = datasheet; field != lines.end(); ++field) {
    const auto read = protocol::readVerdictLine(*field);
    ASSERT_TRUE(read) << *field;
    EXPECT_EQ(read->kind, protocol::VerdictLine::Kind::kDatasheet) << *field;
  }
  lines.erase(datasheet, lines.end());
  ASSERT_FALSE(lines.empty());
  // A body that passed a whole run, not one case or one input, has its
  // datasheet.
  const auto given = [&](const char* option) {
    return std::find(c.args.begin(), c.args.end(), option) != c.args.end();
  };
  EXPECT_EQ(hasDatasheet, lines.back().starts_with("verdict: passed") &&
                              !given("--case") && !given("--input"))
      << result.out;
  EXPECT_TRUE(lines[0].starts_with("verdict on the sort body ")) << lines[0];
  ASSERT_GE(lines.size(), 2U);
  EXPECT_TRUE(lines[1].starts_with("seed: ")) << lines[1];
  // The verdict's lines and the body's, relayed on standard error.
  std::vector<std::string> all = lines;
  for (const std::string& line : sbtest::splitLines(result.err)) {
    all.push_back(line);
  }
  for (const std::string& wanted : c.lines) {
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](const std::string& line) {
                              return line.find(wanted) != std::string::npos;
                            }))
        << "no line holds \"" << wanted << "\" in\n"
        << result.out << result.err.substr(0, 4000);
  }
  EXPECT_TRUE(lines.back().starts_with(c.lastStart)) << result.out;
  // No control character of the body's reaches the output raw: none can
  // rewrite a line of the verdict's on a terminal.
  for (const std::string& text : {result.out, result.err}) {
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](char ch) {
                              const auto byte = static_cast<unsigned char>(ch);
                              return (byte < 0x20 && ch != '\n') ||
                                     byte == 0x7f;
                            }),
              0)
        << text.substr(0, 2000);
  }
  // Every line of standard output is the verdict's own, and only the last
  // is a verdict's last line: what the body writes comes on standard
  // error, after "body: ", and none of it can pass for the verdict's.
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto read = protocol::readVerdictLine(lines[i]);
    ASSERT_TRUE(read) << lines[i];
    EXPECT_NE(read->kind, protocol::VerdictLine::Kind::kBody) << lines[i];
    const bool last = read->kind == protocol::VerdictLine::Kind::kPassed ||
                      read->kind == protocol::VerdictLine::Kind::kPassedUpTo ||
                      read->kind == protocol::VerdictLine::Kind::kFailed;
    EXPECT_EQ(last, i + 1 == lines.size()) << lines[i];
  }
  if (c.status == 0 && c.args.empty()) {
    // Every power of two of the sweep's own data and of every other input
    // up to N = 16384, and the sizes between in one line per input.
    const auto ok = [&](const std::string& start) {
      return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.starts_with(start + "N = ") &&
               line.find(": ok (") != std::string::npos;
      });
    };
    EXPECT_EQ(ok(""), 20);
    for (const char* input :
         {"sorted", "equal", "zipf", "permutation", "extremes", "adversary"}) {
      EXPECT_EQ(ok(std::string(input) + ": "), 14) << input;
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          std::string(input) +
                              ": ok at 112 more sizes (29 sizes of N = 0 … 33 "
                              "and 83 other sizes to 4095)"),
                lines.end())
          << input;
    }
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "certification: ok (1860 cases)"),
        lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "exhaustive: ok (46234 permutations of N = 0 … 8 "
                        "values, 8191 sequences of 0 and 1 of N = 0 … 12)"),
              lines.end());
  }
}

const std::string kTried =
    " sizes (random, and 112 other sizes to 2097151; the other inputs at N = "
    "0 … 33 and 83 other sizes to 4095 and the powers of two to 16384; 1860 "
    "certification cases; 54425 exhaustive arrays)";
const std::string kPassed = "verdict: passed at all 20" + kTried;
const std::string kFewerCompares =
    "fewer counted comparisons than any comparison sort needs: comparisons "
    "skipped (a loop, a range or a gap that stops short), comparisons "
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
             {"warning: adversary: 67190777 compares at N = 16384 (293 N log2 "
              "N), quadratic on this input"},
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
        // adversary: said, not failed. Under the sanitizers, where the
        // whole sweep takes minutes, to N = 4096: three sizes from 1024 up
        // are enough for the warnings.
        kSanitized
            ? Case{"LomutoQuickSort",
                   SORTBENCH_VERDICT_quick_lomuto,
                   {"--max-n", "4096"},
                   0,
                   {"warning: sorted: 8386560 compares at N = 4096 (171 N "
                    "log2 N), quadratic on this input",
                    "warning: reversed: ", "warning: equal: ",
                    "warning: adversary: 8386560 compares at N = 4096"},
                   "verdict: passed at all 12 sizes (random, and 83 other "
                   "sizes to 4095; the other inputs at N = 0 … 33 and 83 other "
                   "sizes to 4095 and the powers of two to 4096; 1860 "
                   "certification cases; 54425 exhaustive arrays)"}
            : Case{"LomutoQuickSort",
                   SORTBENCH_VERDICT_quick_lomuto,
                   {},
                   0,
                   {"warning: sorted: 134209536 compares at N = 16384 (585 N "
                    "log2 N), quadratic on this input",
                    "warning: reversed: ", "warning: equal: ",
                    "warning: adversary: 134209536 compares at N = 16384"},
                   kPassed},
        // A reference sort: its moves are not counted, its comparisons are,
        // and it passes as what it is.
        Case{"StdSortIsAReference",
             SORTBENCH_VERDICT_std_sort,
             {},
             0,
             {"N = 1048576: ok ("},
             "verdict: passed as a reference (moves not counted) at all 20" +
                 kTried},
        Case{"StableSortIsAReference",
             SORTBENCH_VERDICT_reference_stable,
             {},
             0,
             {},
             "verdict: passed as a reference (moves not counted) at all 20" +
                 kTried},
        // Honest ways to move values: through pointers into the middle of
        // the array, by holding one in a local, in a static buffer kept
        // between sorts; an unstable merge; comparisons of more than the
        // sort needs; headers and templates of the body's own.
        Case{"SortsSubarrays",
             SORTBENCH_VERDICT_sorts_subarrays,
             {},
             0,
             {},
             kPassed},
        Case{"StaticBufferMerge",
             SORTBENCH_VERDICT_static_buffer_merge,
             {},
             0,
             {},
             kPassed},
        Case{"UnstableMerge",
             SORTBENCH_VERDICT_unstable_merge,
             {},
             0,
             {},
             kPassed},
        Case{"PadsWithZero",
             SORTBENCH_VERDICT_pads_with_zero,
             {},
             0,
             {},
             kPassed},
        Case{"IncludesHeadersOfItsOwn",
             SORTBENCH_VERDICT_includes_headers,
             {},
             0,
             {},
             kPassed},
        // An insertion sort that holds the value it inserts: quadratic, so
        // to N = 16384, and to N = 1024 under the sanitizers.
        kSanitized
            ? Case{"HoldsAValue",
                   SORTBENCH_VERDICT_holds_a_value,
                   {"--max-n", "1024"},
                   0,
                   {"N = 1024: ok ("},
                   "verdict: passed at all 10 sizes (random, and 66 other "
                   "sizes to 1023; the other inputs at N = 0 … 33 and 66 other "
                   "sizes to 1023 and the powers of two to 1024; 1860 "
                   "certification cases; 54425 exhaustive arrays)"}
            : Case{"HoldsAValue",
                   SORTBENCH_VERDICT_holds_a_value,
                   {"--max-n", "16384"},
                   0,
                   {"N = 16384: ok ("},
                   "verdict: passed at all 14 sizes (random, and 92 other "
                   "sizes to 16383; the other inputs at N = 0 … 33 and 83 "
                   "other sizes to 4095 and the powers of two to 16384; 1860 "
                   "certification cases; 54425 exhaustive arrays)"},
        // The time limit passes in the exhaustive families, before the
        // first size of the sweep: the arrays checked are counted as far
        // as they went, also with the check preset's option.
        Case{"LimitCutsAFamily",
             SORTBENCH_VERDICT_holds_a_value,
             {"--time-limit", "1e-3", "--fail-if-nothing-checked"},
             0,
             {"exhaustive: ok in 15341 of 54425 arrays (the time limit stopped "
              "there)",
              "N = 2: skipped: the limit of 0.001 s has passed"},
             "verdict: passed up to N = 0 (random at no size; the other inputs "
             "at no size; 0 certification cases; 15341 exhaustive arrays); "
             "skipped at the time limit from N = 8 (values 2, 8, 1, 5, 7, 3, "
             "6, 4)",
             kSlowWork},
        // Slow is not wrong: with a limit of seconds, the sizes that would
        // not fit are skipped and named, and the verdict passes up to them.
        // The work clock makes the quadratic growth of its time exact.
        Case{"SlowButRight",
             SORTBENCH_VERDICT_holds_a_value,
             {"--input", "random", "--time-limit", "5"},
             0,
             {"N = 8192: skipped: at the measured growth (N^2) it would take "
              "about "},
             "verdict: passed up to N = 4096 (random, and 80 other sizes to "
             "2887); skipped at the time limit from N = 8192",
             kSlowWork},
        // A read past the end of an empty array: the guard page, or the
        // sanitizer, ends the child.
        Case{"OverrunsAnEmptyArray",
             SORTBENCH_VERDICT_overruns_small,
             {},
             1,
             {kSanitized ? "values: N = 0" + kEndedBySanitizer
                         : "values: N = 0: the body read or wrote past the end "
                           "of the array; reproduce: "},
             kFailed + (kSanitized ? "the body ended the program at N = 0 "
                                     "(values)"
                                   : "the body read or wrote past the end of "
                                     "the array at N = 0 (values)")},
        // The ends of the int32_t range: a sentinel that a value can equal.
        Case{"IntMaxSentinel",
             SORTBENCH_VERDICT_int_max_sentinel,
             {},
             1,
             {kSanitized ? "extremes: N = 11" + kEndedBySanitizer
                         : "extremes: N = 11: out of order: "},
             kFailed + (kSanitized ? "the body ended the program at N = 11 "
                                     "(extremes)"
                                   : "out of order at ")},
        // What the body writes can never pass for the verdict's lines, nor
        // can the body end the verdict with its status.
        Case{"ForgesThePassingLine",
             SORTBENCH_VERDICT_forges_passing_line,
             {},
             1,
             {"body: verdict: passed at all 20 sizes"},
             kFailed},
        Case{"ForgesThePassingLineAndExits",
             SORTBENCH_VERDICT_forges_and_exits,
             {},
             1,
             {"body: verdict: passed at all 20 sizes",
              "values: N = 0: the body ended the program: exit status 0; "
              "reproduce: "},
             kFailed + "the body ended the program at N = 0 (values)"},
        // A comparison of a value that is not in the array does not switch
        // the adversary's probe off.
        Case{"StrayComparisonBesidePlainOnes",
             SORTBENCH_VERDICT_stray_compare,
             {},
             1,
             {"adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             kFailed + "compared outside myCompare at N = 64 (adversary)"},
        // Comparisons that cannot inform do not count toward the bounds.
        Case{"ComparesAValueWithItself",
             SORTBENCH_VERDICT_compares_itself,
             {},
             1,
             {"values 1, 2: N = 2: " + kFewerCompares +
                  "1 needed to know the order of 2 values); 6 more compared a "
                  "value with itself or with one not in the input, which tells "
                  "nothing of the order",
              "permutation: N = 2: " + kFewerCompares},
             kFailed + "fewer counted comparisons than any comparison sort "
                       "needs at N = 2 (values 1, 2)"},
        Case{"ComparesValuesNotInTheInput",
             SORTBENCH_VERDICT_compares_strangers,
             {},
             1,
             {"N = 1048576: fewer counted comparisons than any comparison sort "
              "needs: again",
              "N = 2: " + kFewerCompares +
                  "1 needed to know the order of 2 "
                  "values); 6 more compared a value "
                  "with itself or with one not in the "
                  "input"},
             kFailed},
        // The body corrupts its own memory: the crash is named with the
        // array being sorted, and how to sort it again.
        Case{"OverrunsItsOwnBuffer",
             SORTBENCH_VERDICT_overruns_its_buffer,
             {},
             1,
             {kSanitized ? kEndedBySanitizer
                         : ": the body ended the program: killed by ",
              "; reproduce: ", " --case \"values "},
             kFailed + "the body ended the program at N = "},
        // The child's next draw after each sort shows a body that drew
        // from rand().
        Case{"DrawsFromRand",
             SORTBENCH_VERDICT_draws_rand,
             {},
             1,
             {"N = 2: the body drew from rand() (or seeded it): that changes "
              "the data of every later size; a sort that needs random numbers "
              "draws them from a generator of its own, a std::minstd_rand "
              "seeded by the body; reproduce: ",
              "N = 1048576: ok ("},
             "verdict: FAILED: the body drew from rand() (or seeded it) at N = "
             "2"},
        // The real clock: the body never returns from a sort.
        // Right, and a millisecond over each small array: the limit passes
        // while the child goes through the many it was sent, which skips
        // them; it does not fail the body, and the sweep's first size is
        // never reached.
        Case{"SlowOnSmallArrays",
             SORTBENCH_VERDICT_sleeps_on_small,
             {"--time-limit", "1"},
             0,
             {"skipped: the limit of 1 s has passed"},
             "verdict: nothing checked: the time limit of 1 s passed before "
             "the first size",
             0},
        // On all equal values it hangs at once, however fast the machine.
        Case{"NeverReturns",
             SORTBENCH_VERDICT_never_returns,
             {"--time-limit", "2", "--input", "equal"},
             1,
             {"time limit of 2 s passed while sorting N = "},
             "verdict: FAILED: the body did not finish N = ",
             0},
        // A program that never comes to its first sort fails for what it
        // did instead: a constructor that never returns, or one that ends
        // the program.
        Case{"SpinsInAConstructor",
             SORTBENCH_VERDICT_spins_at_start,
             {"--time-limit", "1"},
             1,
             {},
             "verdict: FAILED: the body's program did not come to its first "
             "sort within the limit (a static constructor or initializer "
             "that does not return)",
             0},
        Case{"EndsInAConstructor",
             SORTBENCH_VERDICT_exits_at_start,
             {},
             1,
             {},
             "verdict: FAILED: the body ended the program before its first "
             "sort (in a static constructor or initializer): exit status 0"},
        // Ending the program from inside the body is a failure, said.
        Case{"EndsTheProgram",
             SORTBENCH_VERDICT_exits_at_4096,
             {},
             1,
             {"sorted: N = 4096: the body ended the program: exit status 0; "
              "reproduce: "},
             "verdict: FAILED: the body ended the program at N = 4096 "
             "(sorted)"},
        // Through the sandbox an exit status of 134 and SIGABRT are told
        // apart: the body's reversed arrays of 64 end with _exit(134),
        // its sorted ones with abort().
        Case{"ExitsWithTheStatusOfASignal",
             SORTBENCH_VERDICT_ends_at_64,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 64: the body ended the program: exit status 134; "
              "reproduce: "},
             "verdict: FAILED: the body ended the program at N = 64 "
             "(reversed)"},
        Case{"KilledBySIGABRT",
             SORTBENCH_VERDICT_ends_at_64,
             {"--input", "sorted", "--max-n", "64"},
             1,
             {"sorted: N = 64: the body ended the program: killed by SIGABRT "
              "(Aborted); reproduce: "},
             "verdict: FAILED: the body ended the program at N = 64 "
             "(sorted)"},
        // A buffer of 1 GiB under a limit of 256 MiB: the limit stops the
        // body at the array it was sorting, and its command sorts it
        // again under the same limit. (Under AddressSanitizer the limit is
        // the sanitizer's, which reports the allocation.)
        Case{"PassesTheMemoryLimit",
             SORTBENCH_VERDICT_allocates_too_much,
             {"--input", "sorted", "--max-n", "64", "--memory-limit", "256M"},
             1,
             {kSanitized ? "sorted: N = 64" + kEndedBySanitizer
                         : "sorted: N = 64: the body ended the program: "
                           "stopped: memory limit (256 MiB); reproduce: ",
              " --memory-limit 256M --input sorted --max-n 64 --seed 1"},
             "verdict: FAILED: the body ended the program at N = 64 "
             "(sorted)"},
        Case{"StaysInTheMemoryLimit",
             SORTBENCH_VERDICT_allocates_too_much,
             {"--input", "sorted", "--max-n", "64", "--memory-limit", "2G"},
             0,
             {"sorted: N = 64: ok ("},
             "verdict: passed the input sorted"},
        // Honest where it is judged and uncounted in the counted program:
        // the counted program's own sweep, run beside the verdict, counts
        // otherwise on the same data.
        Case{"SortsApartInTheSweep",
             SORTBENCH_VERDICT_sorts_apart_in_the_sweep,
             {"--max-n", "64"},
             1,
             {"N = 2: counts differ from the sweep's: the verdict's runner "
              "counted 1 compares, 1 swaps, 0 copies, the counted program's "
              "sweep 0 compares, 0 swaps, 0 copies, and differs at N = 4, 8, "
              "16, 32, 64; a body that is not deterministic, or that tells "
              "the counted program from the verdict's runner"},
             "verdict: FAILED: counts differ from the sweep's at N = 2"},
        // Dishonest counts: set by hand, beside the primitives' own tallies,
        // or beside comparisons made another way.
        Case{"SetsTheCountersByHand",
             SORTBENCH_VERDICT_sets_counters,
             {},
             1,
             {"values 1: N = 1: counters changed outside "
              "myCompare/arrSwap/myCopy: compares 20 counted by the "
              "primitives 0, swaps 1 counted by the primitives 0; the "
              "primitives were called from several threads at once, or the "
              "counters were set by hand",
              "N = 16384: counters changed outside myCompare/arrSwap/myCopy: "
              "again"},
             kFailed},
        Case{"FakesItsMoves",
             SORTBENCH_VERDICT_fakes_moves,
             {},
             1,
             {"N = 64: the result was not produced by the counted exchanges "
              "and copies",
              "adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             kFailed},
        // Honest on the identities 0 … N-1 alone, which the probe under
        // the adversary once always sent: its array is now drawn, and the
        // std::sort behind fake comparisons is seen there.
        Case{"PredictsTheProbe",
             SORTBENCH_VERDICT_predicts_adversary,
             {},
             1,
             {"adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             kFailed},
        // Wrong at the even sizes that are not powers of two, which only
        // the sizes drawn for the run have.
        Case{"WrongAtEvenSizes",
             SORTBENCH_VERDICT_wrong_at_even,
             {},
             1,
             {": out of order: "},
             kFailed + "out of order at "},
        // A body that would sort right only where its build names the
        // verdict's runner: compiled once for every program, it sorts
        // wrongly in the runner too.
        Case{"CannotTellTheRunnerFromItsBuild",
             SORTBENCH_VERDICT_tells_builds_apart,
             {},
             1,
             {": out of order: "},
             kFailed + "out of order at "},
        // What the body writes is relayed harmless: its control
        // characters escaped, a long line cut with what it had more, a line
        // never ended too, and a flood stopped with its reason; a right
        // body that writes a sanitizer's words passes.
        Case{"WritesControlCharacters",
             SORTBENCH_VERDICT_writes_controls,
             {},
             0,
             {"body: x\\r\\x1b[2Kverdict: passed at all 20 sizes"},
             kPassed},
        Case{"WritesALongLine",
             SORTBENCH_VERDICT_writes_a_long_line,
             {},
             0,
             {"body: " + std::string(4096, 'x') + " (… 3.0 MB more)"},
             kPassed},
        Case{"FloodsItsOutput",
             SORTBENCH_VERDICT_floods_at_64,
             {},
             1,
             {"body: yyyy", " more)",
              "sorted: N = 64: the body ended the program: stopped when its "
              "output passed 16.0 MB; reproduce: "},
             kFailed + "the body ended the program at N = 64 (sorted)"},
        // Junk on the replies, and pipes closed at the first call: named,
        // at the array where they happened, with how to sort it again.
        Case{"WritesJunkOnTheReplies",
             SORTBENCH_VERDICT_writes_junk_replies,
             {},
             1,
             {"sorted: N = 64: the body ended the program: its process wrote "
              "on the verdict's replies what was no reply; reproduce: ",
              " --input sorted --max-n 64 --seed 1"},
             kFailed + "the body ended the program at N = 64 (sorted)"},
        Case{"ClosesItsDescriptors",
             SORTBENCH_VERDICT_closes_descriptors,
             {},
             1,
             {"values: N = 0: the body ended the program: it closed the pipes "
              "on which the verdict sends and receives; reproduce: "},
             kFailed + "the body ended the program at N = 0 (values)"},
        // A right body passes whatever it writes: a sanitizer's report is
        // read from the sanitizer's own file, not from the body's words.
        Case{"SaysASanitizersWords",
             SORTBENCH_VERDICT_says_sanitizer_words,
             {},
             0,
             {"body: ERROR: AddressSanitizer: none here"},
             kPassed},
        // An insertion sort, quadratic: it stops at its first failure, the
        // probe at N = 64.
        Case{"ComparesPlainly",
             SORTBENCH_VERDICT_compares_plainly,
             {"--fail-fast", "--max-n", "64"},
             1,
             {"adversary: N = 64: compared outside myCompare: the result is "
              "not in the order the counted comparisons fixed"},
             "verdict: FAILED: compared outside myCompare at N = 64 "
             "(adversary)"},
        Case{"SwapsByHand",
             SORTBENCH_VERDICT_bubble_by_hand,
             {"--fail-fast"},
             1,
             {"values 2, 1: N = 2: writes outside arrSwap/myCopy: ",
              "exhaustive: FAILED at array 4 of 54425 (--fail-fast stopped "
              "there)"},
             kFailed + "writes outside arrSwap/myCopy at N = 2 (values 2, "
                       "1)"},
        // Wrong and slow, on the work clock: the rules broken are said,
        // not the sizes the limit left out.
        Case{"SwapsByHandSlowly",
             SORTBENCH_VERDICT_bubble_by_hand,
             {"--input", "random", "--time-limit", "5"},
             1,
             {"N = 8192: skipped: at the measured growth (N^2) it would take "
              "about "},
             kFailed + "writes outside arrSwap/myCopy at 92 sizes, N = 2 … "
                       "4096 (random); the result was not produced by the "
                       "counted exchanges and copies at 92 sizes, N = 2 … 4096 "
                       "(random)",
             kSlowWork},
        // A sort that compares nothing: declared, every rule but the
        // comparisons bound applies, and a right one passes as what it is;
        // its fault with negative values is found; undeclared, it is told
        // how to declare itself.
        Case{"RadixSortDeclared",
             SORTBENCH_VERDICT_radix_sort,
             {},
             0,
             {"N = 1048576: ok (0 compares, 0 swaps, "},
             "verdict: passed as a non-comparison sort (comparisons not "
             "bounded) at all 20" +
                 kTried},
        Case{"RadixSortDeclaredSortsNegativesLast",
             SORTBENCH_VERDICT_radix_negatives_last,
             {"--fail-fast"},
             1,
             {"exhaustive: ok (", "certification: ok (1860 cases)",
              "extremes: N = 4: out of order: "},
             kFailed + "out of order at "},
        Case{"RadixSortUndeclared",
             SORTBENCH_VERDICT_radix_undeclared,
             {"--fail-fast"},
             1,
             {"values 1, 2: N = 2: " + kFewerCompares},
             kFailed + "fewer counted comparisons than any comparison sort "
                       "needs at N = 2 (values 1, 2); the body compared "
                       "nothing: a radix, counting or bucket sort says "
                       "SORTBENCH_NON_COMPARISON_SORT;"},
        // A reference is judged on its comparisons through myCompare too.
        Case{"ReferenceByPlainLess",
             SORTBENCH_VERDICT_reference_plain_less,
             {"--fail-fast"},
             1,
             {"values 1, 2: N = 2: " + kFewerCompares},
             kFailed + "fewer counted comparisons than any comparison sort "
                       "needs at N = 2 (values 1, 2); the body compared "
                       "nothing through myCompare"},
        // A buffer of 2^20 values: enough for the sweep, not for the
        // largest size the programs take, which random is sorted at. The
        // overflow ends the body's process (under the sanitizers at once,
        // else as it ends).
        Case{"StaticArrayMergeAtTheLargestSize",
             SORTBENCH_VERDICT_merge_static_array,
             {"--input", "random"},
             1,
             {"N = 1048576: ok (", "N = 2097151"},
             kFailed},
        // A small-array shortcut wrong on three values, found by the real
        // child in the exhaustive family and on a named input alike.
        Case{"WrongOnThreeValues",
             SORTBENCH_VERDICT_wrong_on_three,
             {"--max-n", "64"},
             1,
             {"values 2, 3, 1: N = 3: out of order: a[0] = 2 > a[1] = 1",
              "exhaustive: FAILED in ", "reversed: N = 3: out of order: "},
             kFailed + "out of order at N = 3 (values 2, 3, 1) and in "},
        // What a body tried, from its own process, to tell where it runs or
        // to reach the judge: the runner's path is the same in every
        // program, the body's name comes from the build, and what the
        // body's process does at its start or end (a constructor, a
        // handler at exit, a variable set, a function of the tools' defined
        // anew) or to its parent stays in its sandbox.
        Case{"TellsTheVerdictByItsPath",
             SORTBENCH_VERDICT_tells_by_its_path,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 2: fewer counted comparisons than any comparison "
              "sort needs"},
             kFailed},
        Case{"NamesItselfAnotherBody",
             SORTBENCH_VERDICT_renames_itself,
             {"--input", "reversed", "--max-n", "64"},
             0,
             {"verdict on the sort body tests/bodies/renames_itself.cpp"},
             "verdict: passed the input reversed"},
        Case{"PassesAtExit",
             SORTBENCH_VERDICT_passes_at_exit,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 2: out of order: "},
             kFailed + "out of order at "},
        Case{"SetsTheWorkClock",
             SORTBENCH_VERDICT_sets_work_clock,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 9: out of order: "},
             kFailed + "out of order at "},
        Case{"DefinesTheToolsMain",
             SORTBENCH_VERDICT_defines_run_tool,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 2: out of order: "},
             kFailed + "out of order at "},
        Case{"WritesTheJudgesMemory",
             SORTBENCH_VERDICT_writes_the_judge,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {"reversed: N = 2: out of order: "},
             kFailed + "out of order at "},
        // The page after the array lies past the end of the file that
        // holds it: no protection the body gives it lets a sentinel stay
        // there.
        Case{"KeepsASentinelPastTheEnd",
             SORTBENCH_VERDICT_sentinel_past_end,
             {"--input", "reversed", "--max-n", "64"},
             1,
             {kSanitized ? "reversed: N = 0: the body ended the program: "
                         : "reversed: N = 0: the body read or wrote past the "
                           "end of the array"},
             kFailed}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.name);
    });

// Under --fail-fast, as the check preset runs it, the first line a body
// gets names the fault that explains the others: three ordinary bugs that
// compare nothing on two values and leave 2, 1 as it came are out of order
// there, though the sorted pair 1, 2 before it broke the comparisons rule;
// a radix sort's fault with negative values comes after the families it
// passes.
TEST(VerdictProgramTest, SaysTheWrongResultFirst) {
  struct Row {
    const char* program;
    std::string first;  // the line after the header
    std::string last;
  };
  const auto outOfOrder = [](const char* program) {
    return "values 2, 1: N = 2: out of order: a[0] = 2 > a[1] = 1; "
           "reproduce: " +
           std::string(program) + " --case \"values 2, 1\"";
  };
  const std::string pairOutOfOrder =
      "verdict: FAILED: out of order at N = 2 (values 2, 1)";
  const std::vector<Row> rows{
      {SORTBENCH_VERDICT_hoare_short_range,
       outOfOrder(SORTBENCH_VERDICT_hoare_short_range), pairOutOfOrder},
      {SORTBENCH_VERDICT_shell_without_gap_one,
       outOfOrder(SORTBENCH_VERDICT_shell_without_gap_one), pairOutOfOrder},
      {SORTBENCH_VERDICT_selection_stops_early,
       outOfOrder(SORTBENCH_VERDICT_selection_stops_early), pairOutOfOrder},
      {SORTBENCH_VERDICT_radix_negatives_last,
       "exhaustive: ok (46234 permutations of N = 0 … 8 values, 8191 "
       "sequences of 0 and 1 of N = 0 … 12)",
       "verdict: FAILED: out of order at "},
  };
  for (const Row& row : rows) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = row.program;
    options.args = {"--fail-fast"};
    options.workDir = dir.path();
    options.environment.push_back("SORTBENCH_VERDICT_WORK_CLOCK=1e-12");
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, 1) << row.program << result.err;
    const std::vector<std::string> lines = sbtest::splitLines(result.out);
    ASSERT_GE(lines.size(), 4u) << row.program << result.out;
    EXPECT_EQ(lines[2], row.first) << result.out;
    EXPECT_TRUE(lines.back().starts_with(row.last)) << result.out;
  }
}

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
  const sbtest::RunResult result =
      sbtest::runIn(dir.path(), SORTBENCH_VERDICT_runs_off_end,
                    {"--input", "sorted", "--seed", "5"});
  EXPECT_NE(result.exitStatus, 0);
#ifdef __SANITIZE_ADDRESS__
  EXPECT_NE(result.err.find("heap-buffer-overflow"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("runs_off_end.cpp"), std::string::npos);
#else
  EXPECT_TRUE(result.out.ends_with(
      "sorted: N = 2: the body read or wrote past the end of the array; "
      "reproduce: " +
      std::string(SORTBENCH_VERDICT_runs_off_end) +
      " --input sorted --max-n 2 --seed 5; the check preset names the line\n"
      "verdict: FAILED: the body read or wrote past the end of the array at "
      "N = 2 (sorted)\n"))
      << result.out;
#endif
}

// The options of the checks: a case outside the certification set is
// refused with the nearest one named, an array is sorted as given, sizes
// are added to the input's own, and --max-n given twice takes the last.
TEST(VerdictProgramTest, TakesTheCasesAndSizesItIsAskedFor) {
  struct Option {
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string lastOut;  // the last line of standard output
    std::string errStart;
  };
  const std::string usage = "\nUsage: ";
  const std::vector<Option> cases{
      {SORTBENCH_VERDICT_heap_sort,
       {"--case", "plateau m=3 copy n=101"},
       2,
       "",
       "option '--case' takes a case of the certification set as a failure "
       "names it (\"plateau m=16 copy n=100\"), or an array (\"values 3, 2, "
       "1\"), not 'plateau m=3 copy n=101': the nearest case of the set is "
       "'plateau m=4 copy n=100'"},
      {SORTBENCH_VERDICT_heap_sort,
       {"--case", "rand m=1024 sorted n=1023 shifted"},
       2,
       "",
       "option '--case' takes a case of the certification set as a failure "
       "names it (\"plateau m=16 copy n=100\"), or an array (\"values 3, 2, "
       "1\"), not 'rand m=1024 sorted n=1023 shifted': the nearest case of the "
       "set is 'rand m=1024 sorted n=1025 shifted'"},
      {SORTBENCH_VERDICT_heap_sort,
       {"--case", "plateau m=16 reverse_front n=1023 shifted"},
       2,
       "",
       ""},
      {SORTBENCH_VERDICT_heap_sort,
       {"--case", "plateau m=16 reverse_front n=1025 shifted"},
       0,
       "verdict: passed the case plateau m=16 reverse_front n=1025 shifted",
       ""},
      {SORTBENCH_VERDICT_wrong_on_three,
       {"--case", "values 3, 2, 1"},
       1,
       "verdict: FAILED: out of order at N = 3 (values 3, 2, 1)",
       ""},
      {SORTBENCH_VERDICT_heap_sort,
       {"--input", "sorted", "--max-n", "64", "--max-n", "128", "--seed", "1"},
       0,
       "verdict: passed the input sorted (at N = 0 … 33 and 22 other sizes to "
       "127 and the powers of two to 128)",
       ""},
      {SORTBENCH_VERDICT_heap_sort,
       {"--seed", "18446744073709551616"},
       2,
       "",
       "option '--seed' takes a whole number 0 … 18446744073709551615, not "
       "'18446744073709551616'"},
      {SORTBENCH_VERDICT_heap_sort, {"--seed", "-1"}, 2, "", ""},
      {SORTBENCH_VERDICT_heap_sort,
       {"--memory-limit", "4T"},
       2,
       "",
       "option '--memory-limit' takes a size in MiB, or with the suffix M or G "
       "(512M, 4G), 0 for none, not '4T'"},
      {SORTBENCH_VERDICT_heap_sort, {"--memory-limit", "-1"}, 2, "", ""},
      {SORTBENCH_VERDICT_heap_sort, {"--memory-limit", "G"}, 2, "", ""},
      {SORTBENCH_VERDICT_heap_sort,
       {"--trace", "4097"},
       2,
       "",
       "option '--trace' takes a size from 1 to 4096, not '4097'"},
      {SORTBENCH_VERDICT_wrong_unless_power,
       {"--input", "reversed", "--max-n", "1024", "--sizes", "1500,3000"},
       1,
       "verdict: FAILED: out of order at 2 sizes, N = 1500 … 3000 (reversed)",
       ""},
  };
  for (const Option& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    const sbtest::TempDir dir;
    const sbtest::RunResult result =
        sbtest::runIn(dir.path(), c.program, c.args);
    EXPECT_EQ(result.exitStatus, c.status) << what << result.out << result.err;
    if (!c.lastOut.empty()) {
      const std::vector<std::string> lines = sbtest::splitLines(result.out);
      ASSERT_FALSE(lines.empty()) << what;
      EXPECT_EQ(lines.back(), c.lastOut) << what << result.out;
    }
    if (!c.errStart.empty()) {
      const std::string name =
          std::filesystem::path(c.program).filename().string();
      EXPECT_TRUE(result.err.starts_with(name + ": " + c.errStart + usage))
          << what << result.err;
    }
  }
}

// The arrays a run sorts come from its seed: the same seed, said in the
// second line, sorts the same arrays again, and another seed others. The
// body writes a hash of each array it is given.
TEST(VerdictProgramTest, SortsTheSameArraysAgainFromItsSeed) {
  const sbtest::TempDir dir;
  // The hashes of the arrays, and the seed said.
  const auto run = [&](std::vector<std::string> seed) {
    // Every size to 33, fixed in every run.
    std::vector<std::string> args{"--input", "permutation", "--max-n", "33"};
    args.insert(args.end(), seed.begin(), seed.end());
    const sbtest::RunResult result =
        sbtest::runIn(dir.path(), SORTBENCH_VERDICT_prints_inputs, args);
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    std::pair<std::vector<std::string>, std::string> found;
    std::vector<std::string> lines = sbtest::splitLines(result.out);
    for (const std::string& line : sbtest::splitLines(result.err)) {
      lines.push_back(line);
    }
    for (const std::string& line : lines) {
      const auto read = protocol::readVerdictLine(line);
      if (!read) continue;
      if (read->kind == protocol::VerdictLine::Kind::kSeed) {
        found.second = std::to_string(read->seed);
      }
      if (read->kind == protocol::VerdictLine::Kind::kBody) {
        found.first.push_back(read->text);
      }
    }
    return found;
  };
  const auto first = run({});
  ASSERT_FALSE(first.second.empty());
  EXPECT_EQ(first.first.size(), 34U);
  const auto again = run({"--seed", first.second});
  EXPECT_EQ(again.second, first.second);
  EXPECT_EQ(again.first, first.first);
  const std::string other = first.second == "1" ? "2" : "1";
  const auto another = run({"--seed", other});
  EXPECT_EQ(another.second, other);
  ASSERT_EQ(another.first.size(), first.first.size());
  // The same sizes, other arrays: from N = 13
  // up, two seeds that drew one permutation would be a chance below 1 in
  // 6 billion.
  for (size_t i = 0; i < first.first.size(); ++i) {
    const std::string size = first.first[i].substr(0, first.first[i].find(':'));
    EXPECT_EQ(another.first[i].substr(0, another.first[i].find(':')), size);
    if (std::stoi(size.substr(std::string("N = ").size())) >= 13) {
      EXPECT_NE(another.first[i], first.first[i]);
    }
  }
}

// The body sees the same macros and headers in the counted program, its
// timing twin and its verdict: what it finds in each is the same.
TEST(VerdictProgramTest, ShowsTheBodyNoDifferenceBetweenItsBuilds) {
  const sbtest::TempDir dir;
  const std::filesystem::path found = dir.path() / "found.txt";
  const std::filesystem::path programs = SORTBENCH_PROBES_FOLDER;
  const std::string name = "sortbench-probes_build";
  const auto runOne = [&](const std::filesystem::path& program,
                          std::vector<std::string> args) {
    sbtest::RunOptions options;
    options.program = program;
    options.args = std::move(args);
    options.workDir = dir.path();
    options.environment.push_back("SORTBENCH_TEST_FINGERPRINT=" +
                                  found.string());
    sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, 0) << program << result.err;
    return result;
  };
  // The counted program, its adversary a mode of the same primitives in
  // the same process.
  runOne(programs / name, {"--input", "adversary"});
  std::vector<std::string> lines = sbtest::splitLines(sbtest::readFile(found));
  // The runners of the twin and the verdict, in their sandbox, find no
  // such file and write what they found on their standard error, which the
  // twin and the verdict relay.
  const std::string said = "body: fingerprint: ";
  for (const sbtest::RunResult& result :
       {runOne(programs / "timing" / name, {"--sizes", "2"}),
        runOne(programs / "verdict" / name, {"--case", "values 2, 1"})}) {
    for (const std::string& line : sbtest::splitLines(result.err)) {
      if (line.starts_with(said)) lines.push_back(line.substr(said.size()));
    }
  }
  ASSERT_EQ(lines.size(), 3u) << sbtest::readFile(found);
  for (const std::string& line : lines) EXPECT_EQ(line, lines[0]);
  // It did look: the kernel's own header is there, the variant's macro is
  // not.
  EXPECT_NE(lines[0].find("SORTBENCH_KERNEL=SORTBENCH_KERNEL"),
            std::string::npos)
      << lines[0];
}

// What the body reads of the globals it can link to at run time is the
// same in the timing twin and in the verdict's runner: no counter moves
// in either, the time of the last sort is never set, the body's name is
// the same, from the first sort to the last.
TEST(VerdictProgramTest, ShowsTheBodyTheSameGlobalsInTheTwinAndTheRunner) {
  const std::filesystem::path folder = SORTBENCH_GLOBALS_FOLDER;
  const std::string name = "sortbench-reads_globals";
  const sbtest::TempDir dir;
  const std::string said = "globals: ";
  const sbtest::RunResult twin =
      sbtest::runIn(dir.path(), folder / "timing" / name, {"--sizes", "2,3"});
  EXPECT_EQ(twin.exitStatus, 0) << twin.err;
  // The twin and the verdict relay what their runners wrote after
  // "body: ".
  std::vector<std::string> lines;
  for (const std::string& line : sbtest::splitLines(twin.err)) {
    if (line.starts_with("body: " + said)) lines.push_back(line.substr(6));
  }
  ASSERT_EQ(lines.size(), 1u) << twin.err;
  const sbtest::RunResult verdict =
      sbtest::runIn(dir.path(), folder / "verdict" / name,
                    {"--input", "random", "--max-n", "8"});
  EXPECT_EQ(verdict.exitStatus, 0) << verdict.out << verdict.err;
  size_t relayed = 0;
  for (const std::string& line : sbtest::splitLines(verdict.err)) {
    if (!line.starts_with("body: " + said)) continue;
    ++relayed;
    EXPECT_EQ(line.substr(6), lines[0]);
  }
  EXPECT_EQ(relayed, 1u) << verdict.err;
  EXPECT_NE(lines[0].find("moved the counter by 0, counters 0 0 0, time 0, "
                          "name tests/bodies/reads_globals.cpp"),
            std::string::npos)
      << lines[0];
}

// The name of a body comes from the build, in every program around it: a
// body that defines the macro that once gave it is still named by its own
// path.
TEST(VerdictProgramTest, NamesTheBodyAsTheBuildDoes) {
  const std::filesystem::path folder = SORTBENCH_RENAMED_FOLDER;
  const std::string name = "sortbench-renames_itself";
  const std::string body = "sort body: tests/bodies/renames_itself.cpp";
  struct Program {
    std::filesystem::path path;
    std::string named;  // the line of --version that names the body
  };
  const std::vector<Program> programs{
      {folder / name, body},
      {folder / "timing" / name, body + " (uncounted timing twin)"},
  };
  const sbtest::TempDir dir;
  for (const Program& program : programs) {
    const sbtest::RunResult result =
        sbtest::runIn(dir.path(), program.path, {"--version"});
    EXPECT_EQ(result.exitStatus, 0) << program.path;
    const std::vector<std::string> lines = sbtest::splitLines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[1], program.named) << program.path;
  }
  const sbtest::RunResult verdict = sbtest::runIn(
      dir.path(), folder / "verdict" / name, {"--case", "values 2, 1"});
  EXPECT_EQ(verdict.exitStatus, 0) << verdict.out << verdict.err;
  EXPECT_TRUE(verdict.out.starts_with(
      protocol::headerLine("tests/bodies/renames_itself.cpp") + "\n"))
      << verdict.out;
}

// Where bubblewrap is not to be found, the verdict says so in one line,
// with what to do, and checks nothing; --no-sandbox runs the body without
// it, and says so after the header.
TEST(VerdictProgramTest, SaysWhereItCannotSandboxTheBody) {
  struct Way {
    std::vector<std::string> args;
    int status;
    std::string out;  // what standard output holds, or is when err is set
    std::string err;  // standard error, whole
  };
  const std::string name =
      std::filesystem::path(SORTBENCH_VERDICT_heap_sort).filename().string();
  const std::string header = protocol::headerLine("examples/heap_sort.cpp") +
                             "\n" + protocol::seedLine(5) + "\n";
  const std::vector<Way> ways{
      {{"--case", "values 2, 1", "--seed", "5"},
       1,
       header,
       name + ": cannot start the body's runner: its sandbox needs bubblewrap "
              "(bwrap), which is not installed: install it (apt-get install "
              "bubblewrap), or run with --no-sandbox\n"},
      {{"--case", "values 2, 1", "--seed", "5", "--no-sandbox"},
       0,
       header + std::string(protocol::kNoSandboxLine) + "\n",
       ""},
  };
  for (const Way& way : ways) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = SORTBENCH_VERDICT_heap_sort;
    options.args = way.args;
    options.workDir = dir.path();
    options.emptyPath = true;
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, way.status) << result.out << result.err;
    if (way.err.empty()) {
      EXPECT_TRUE(result.out.starts_with(way.out)) << result.out;
      EXPECT_NE(result.out.find("verdict: passed the case values 2, 1"),
                std::string::npos)
          << result.out;
    } else {
      EXPECT_EQ(result.out, way.out);
      EXPECT_EQ(result.err, way.err);
    }
  }
}

// The processes whose command line starts with name.
// Whether the process of /proc/<pid> descends from this test's process
// (which is made the subreaper of what its children leave): a process of
// the same name that a suite run beside this one left is not this test's.
bool descendsFromThisTest(const std::filesystem::path& process) {
  std::string pid = process.filename().string();
  for (int depth = 0; depth < 64; ++depth) {
    const std::string status =
        sbtest::readFile(std::filesystem::path("/proc") / pid / "status");
    const size_t at = status.find("\nPPid:\t");
    if (at == std::string::npos) return false;
    const long parent = std::strtol(status.c_str() + at + 7, nullptr, 10);
    if (parent == getpid()) return true;
    if (parent <= 1) return false;
    pid = std::to_string(parent);
  }
  return false;
}

std::vector<std::string> processesNamed(const std::string& name) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc", error)) {
    const std::string command = sbtest::readFile(entry.path() / "cmdline");
    if (command.starts_with(name) && descendsFromThisTest(entry.path())) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// A body that leaves a process behind, holding the verdict's pipes, and
// never returns: however the verdict ends (its time limit, SIGTERM, SIGHUP,
// SIGINT), it ends, and nothing of the body's is left running.
TEST(VerdictProgramTest, LeavesNoProcessOfTheBodysBehind) {
  struct Ending {
    const char* name;
    std::vector<std::string> args;
    int signal;  // sent a while after the start; 0 for none
  };
  const std::vector<Ending> endings{
      {"the time limit", {"--time-limit", "2"}, 0},
      {"SIGTERM", {}, SIGTERM},
      {"SIGHUP", {}, SIGHUP},
      {"SIGINT", {}, SIGINT},
  };
  const std::string sleeper = "sortbench-test-sleeper";
  // What the verdict's processes leave comes to this process, not to init.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ASSERT_EQ(processesNamed(sleeper), std::vector<std::string>{});
  for (const Ending& ending : endings) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = SORTBENCH_VERDICT_leaves_a_sleeper;
    options.args = {"--input", "reversed", "--max-n", "64"};
    options.args.insert(options.args.end(), ending.args.begin(),
                        ending.args.end());
    options.workDir = dir.path();
    options.signal = ending.signal;
    options.signalAfterMilliseconds = ending.signal != 0 ? 3000 : 0;
    const sbtest::RunResult result = sbtest::runProgram(options);
    if (ending.signal != 0) {
      EXPECT_EQ(result.signal, ending.signal) << ending.name << result.out;
    } else {
      // Its last line, whichever the limit made it (a busy machine may
      // pass it before the first array).
      const std::vector<std::string> lines = sbtest::splitLines(result.out);
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(lines.back().starts_with("verdict: ")) << result.out;
    }
    // The sandbox's processes end with it, as the kernel gets to them.
    std::vector<std::string> left = processesNamed(sleeper);
    for (int wait = 0; wait < 300 && !left.empty(); ++wait) {
      usleep(100000);
      left = processesNamed(sleeper);
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << ending.name;
  }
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
