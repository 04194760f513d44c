// How a timing twin measures a size: the batch it times together, the
// samples it takes, the inputs its sorts get, and the check of every
// result. A clock of the test's own stands in for the real one, so nothing
// here depends on a measured time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "forgery.h"
#include "measure.h"
#include "run_program.h"
#include "splitmix.h"
#include "twin_lines.h"

namespace {

// The seed of the tests' inputs.
constexpr uint64_t kSeed = 20270101;

// The test bodies' programs, each with its twin and its verdict.
const std::filesystem::path kCompared = SORTBENCH_COMPARED;

// The test's clock: it moves only when a sort runs, by a fixed cost.
struct FakeTime {
  int64_t now = 0;
  int64_t costPerSort = 0;
  int64_t sorts = 0;
};

using Sort = std::function<void(int32_t*, int32_t)>;

protocol::SizeTiming measure(
    FakeTime& time, int64_t N, const timing::Settings& settings,
    const Sort& sort = [](int32_t* a, int32_t n) { std::sort(a, a + n); }) {
  timing::Inputs inputs(inputs::Pattern::kRandom, N, kSeed);
  return timing::measureSize(
      N, inputs, 25, settings,
      [&](int32_t* a, int32_t n) {
        time.now += time.costPerSort;
        ++time.sorts;
        sort(a, n);
      },
      [&time] { return time.now; });
}

// The batch lasts at least the clock's resolution a thousand times over,
// and not much more; the samples stop at the most asked for, or, past two,
// once they took the time asked for; a sort that alone lasts a thousand
// samples is not warmed up for.
TEST(TimingTest, BatchesSortsUntilASampleIsLongAgainstTheClock) {
  struct Case {
    int64_t N;
    int64_t costPerSort;  // nanoseconds
    int64_t batch;
    size_t samples;
    int64_t sorts;  // the warm-up ones too
  };
  timing::Settings settings;
  settings.mostSamples = 30;
  settings.sizeSeconds = 0.01;
  const std::vector<Case> cases{
      // 25 ns resolution: a sample of at least 25 us.
      // The warm-up: one sort, then the batch that reaches the target.
      {2, 4, 7500, 30, 1 + 7500 * 31},
      {64, 1000, 30, 30, 1 + 30 * 31},
      {1024, 30000, 1, 30, 31},
      // One sort of 20 ms: warmed up, then two samples pass the 10 ms.
      {1 << 20, 20000000, 1, 2, 3},
      // One of 30 ms lasts more than a thousand samples: no warm-up.
      {1 << 20, 30000000, 1, 2, 2},
      // 2 ms: five samples make the 10 ms.
      {1 << 16, 2000000, 1, 5, 6},
  };
  for (const Case& c : cases) {
    FakeTime time;
    time.costPerSort = c.costPerSort;
    const protocol::SizeTiming measured = measure(time, c.N, settings);
    EXPECT_EQ(measured.N, c.N);
    EXPECT_TRUE(measured.wrong.empty()) << c.N;
    EXPECT_GE(measured.batch * c.costPerSort, 25000) << c.N;
    EXPECT_LE(static_cast<double>(measured.batch * c.costPerSort),
              std::max(1.25 * 25000, static_cast<double>(c.costPerSort)))
        << c.N;
    EXPECT_EQ(measured.batch, c.batch) << c.N;
    EXPECT_EQ(measured.seconds.size(), c.samples) << c.N;
    EXPECT_EQ(time.sorts, c.sorts) << c.N;
    for (const double s : measured.seconds) {
      EXPECT_DOUBLE_EQ(s, static_cast<double>(c.costPerSort) * 1e-9) << c.N;
    }
    // Every sort had an input of its own, but at N = 2, where uniform
    // values in 1..2 make four inputs.
    EXPECT_EQ(measured.inputs, c.N == 2 ? 4 : c.sorts) << c.N;
  }
}

// Every sort, the warm-up ones too, gets an input the process has not
// sorted before, as long as the size has one. The sequence is the same in
// every program given the same seed, values as the sweep draws them.
TEST(TimingTest, NeverSortsAnInputTwiceWhileThereAreOthers) {
  for (const int64_t N : {2, 3, 64, 4096}) {
    std::vector<std::vector<int32_t>> given;
    FakeTime time;
    time.costPerSort = 1000;
    timing::Settings settings;
    settings.mostSamples = 5;
    measure(time, N, settings, [&](int32_t* a, int32_t n) {
      given.emplace_back(a, a + n);
      std::sort(a, a + n);
    });
    const std::set<std::vector<int32_t>> distinct(given.begin(), given.end());
    // Uniform values in 1..N: N^N inputs.
    const size_t exist = N == 2 ? 4 : N == 3 ? 27 : given.size();
    ASSERT_EQ(distinct.size(), std::min(exist, given.size())) << N;
    std::set<std::vector<int32_t>> before;
    for (size_t i = 0; i < given.size() && i < exist; ++i) {
      EXPECT_TRUE(before.insert(given[i]).second)
          << "N = " << N << ": input " << i << " was sorted before";
    }
    timing::Inputs again(inputs::Pattern::kRandom, N, kSeed);
    std::vector<int32_t> a(static_cast<size_t>(N));
    for (size_t i = 0; i < given.size(); ++i) {
      again.next(a.data());
      EXPECT_EQ(a, given[i]) << "N = " << N << ", input " << i;
      for (const int32_t v : a) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, N);
      }
    }
  }
  // An input of fixed values has one.
  timing::Inputs sorted(inputs::Pattern::kSorted, 8, kSeed);
  std::vector<int32_t> a(8);
  for (int i = 0; i < 100; ++i) sorted.next(a.data());
  EXPECT_EQ(sorted.distinct(), 1);
  EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The first inputs of a size from seed, as the twin gives them.
std::vector<std::vector<int32_t>> firstInputs(int64_t N, uint64_t seed,
                                              size_t count) {
  timing::Inputs inputs(inputs::Pattern::kRandom, N, seed);
  std::vector<std::vector<int32_t>> given(
      count, std::vector<int32_t>(static_cast<size_t>(N)));
  for (std::vector<int32_t>& a : given) inputs.next(a.data());
  return given;
}

// The seed alone tells the inputs: the same seed gives the same sequence,
// another seed another one, and none of them is among the fixed variants
// that a body could have sorted ahead of the run.
TEST(TimingTest, DrawsItsInputsFromTheSeed) {
  for (const int64_t N : {2, 64, 4096}) {
    const auto first = firstInputs(N, kSeed, 200);
    EXPECT_EQ(firstInputs(N, kSeed, 200), first) << N;
    const auto other = firstInputs(N, kSeed + 1, 200);
    EXPECT_NE(other, first) << N;
    if (N == 2) continue;
    // Uniform values in 1..N, at N >= 64: two draws that meet are a fault.
    std::set<std::vector<int32_t>> predicted;
    for (uint32_t variant = 0; variant <= 40; ++variant) {
      std::vector<int32_t> a(static_cast<size_t>(N));
      ASSERT_TRUE(
          inputs::generate(inputs::Pattern::kRandom, a.data(), N, variant));
      predicted.insert(a);
    }
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(predicted.count(first[i]), 0u) << "N = " << N << ", " << i;
      EXPECT_NE(first[i], other[i]) << "N = " << N << ", " << i;
    }
  }
}

// Where the size holds fewer inputs than the sorts (N = 2 has four), each
// sort gets one drawn at random: every input often, and no period in the
// sequence that a branch predictor could learn, as a fixed cycle has.
TEST(TimingTest, DrawsAmongTheFewInputsOfASmallSizeWithNoPeriod) {
  const auto given = firstInputs(2, kSeed, 20000);
  std::vector<int> sequence;
  std::vector<std::vector<int32_t>> kinds;
  for (const std::vector<int32_t>& a : given) {
    const auto found = std::find(kinds.begin(), kinds.end(), a);
    sequence.push_back(static_cast<int>(found - kinds.begin()));
    if (found == kinds.end()) kinds.push_back(a);
  }
  ASSERT_EQ(kinds.size(), 4u);
  // The draws after the four found first.
  const std::vector<int> drawn(sequence.begin() + 100, sequence.end());
  std::vector<int> counts(4, 0);
  for (const int k : drawn) ++counts[static_cast<size_t>(k)];
  for (const int count : counts) {
    EXPECT_GT(count, static_cast<int>(drawn.size()) / 5);
    EXPECT_LT(count, static_cast<int>(drawn.size()) * 3 / 10);
  }
  // No shift p up to a thousand maps the sequence onto itself, even over
  // its first stretch of 500.
  for (size_t p = 1; p <= 1000; ++p) {
    size_t same = 0;
    for (size_t i = 0; i + p < drawn.size(); ++i) {
      same += drawn[i] == drawn[i + p] ? 1u : 0u;
    }
    EXPECT_LT(same, (drawn.size() - p) * 35 / 100) << "period " << p;
    bool repeats = true;
    for (size_t i = 0; i < 500 && repeats; ++i) {
      repeats = drawn[i] == drawn[i + p];
    }
    EXPECT_FALSE(repeats) << "period " << p;
  }
}

// The check compares each result with a sorted copy of its input, element
// by element: four values swapped for four others whose mixes have the
// same sum (so that a sum of mixes, the order-independent hash, agrees)
// are caught, as are one value changed and a result out of order.
TEST(TimingTest, ChecksEveryResultElementByElement) {
  // A collision of the sum of splitmix mixes, found by a generalised
  // birthday search.
  const std::vector<int32_t> input{83927674, 100721173, 117553246, 134319750};
  const std::vector<int32_t> forged{16777722, 33681447, 50450761, 67126649};
  const auto sumOfMixes = [](const std::vector<int32_t>& a) {
    uint64_t sum = 0;
    for (const int32_t v : a) sum += splitmix::hash(static_cast<uint32_t>(v));
    return sum;
  };
  ASSERT_EQ(sumOfMixes(input), sumOfMixes(forged));
  ASSERT_TRUE(std::is_sorted(forged.begin(), forged.end()));
  struct Case {
    std::vector<int32_t> input;
    std::vector<int32_t> result;
    std::string wrong;
  };
  const std::vector<Case> cases{
      {input, forged, "values changed"},
      {{3, 1, 2}, {1, 2, 4}, "values changed"},
      {{3, 1, 2}, {1, 1, 3}, "values changed"},
      {{3, 1, 2}, {2, 1, 3}, "not in order"},
      {{3, 1, 2}, {1, 2, 3}, ""},
      {input, {83927674, 100721173, 117553246, 134319750}, ""},
  };
  for (const Case& c : cases) {
    const auto N = static_cast<int64_t>(c.input.size());
    std::vector<int32_t> sorted = c.input;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(timing::wrongResult(c.result.data(), sorted.data(), N), c.wrong)
        << ::testing::PrintToString(c.result);
  }
  // End to end, at N = 4: a sort that puts the forged values in place of
  // the input's is caught there too.
  FakeTime time;
  time.costPerSort = 1000;
  const protocol::SizeTiming measured =
      measure(time, 4, timing::Settings{}, [&](int32_t* a, int32_t n) {
        std::sort(a, a + n);
        a[n - 1] += 1;
      });
  EXPECT_EQ(measured.wrong, "values changed");
}

// A sort that came back wrong ends the size with what was wrong, and no
// time: not sorting, losing a value, or going wrong after a number of
// calls; a right one passes with every value in range.
TEST(TimingTest, ReportsNoTimeForSortsThatDidNotHappen) {
  struct Case {
    const char* what;
    Sort sort;
    std::string wrong;
  };
  int calls = 0;
  const std::vector<Case> cases{
      {"sorts nothing", [](int32_t*, int32_t) {}, "not in order"},
      {"loses a value",
       [](int32_t* a, int32_t n) {
         std::sort(a, a + n);
         a[0] = a[n - 1];
         std::sort(a, a + n);
       },
       "values changed"},
      {"stops after 100 calls",
       [&calls](int32_t* a, int32_t n) {
         if (++calls <= 100) std::sort(a, a + n);
       },
       "not in order"},
      {"sorts", [](int32_t* a, int32_t n) { std::sort(a, a + n); }, ""},
  };
  for (const Case& c : cases) {
    FakeTime time;
    time.costPerSort = 1000;
    const protocol::SizeTiming measured =
        measure(time, 64, timing::Settings{}, c.sort);
    EXPECT_EQ(measured.wrong, c.wrong) << c.what;
    EXPECT_EQ(measured.seconds.empty(), !c.wrong.empty()) << c.what;
    const auto line = protocol::readTimingLine(protocol::timingLine(measured));
    ASSERT_TRUE(line) << c.what;
    EXPECT_EQ(line->wrong, c.wrong) << c.what;
  }
  EXPECT_EQ(protocol::timingLine([] {
              protocol::SizeTiming t;
              t.N = 8;
              t.wrong = "not in order";
              return t;
            }()),
            "N = 8: wrong result (not in order)");
}

// The seed line reads back as the seed it says, every seed of 64 bits,
// and nothing else is one.
TEST(TimingTest, ReadsBackTheSeedLine) {
  for (const uint64_t seed : {uint64_t{0}, uint64_t{7}, ~uint64_t{0}}) {
    EXPECT_EQ(protocol::readTwinSeedLine(protocol::twinSeedLine(seed)), seed);
  }
  EXPECT_EQ(protocol::twinSeedLine(42), "sortbench timing: seed 42");
  for (const char* line :
       {"sortbench timing: seed ", "sortbench timing: seed -1",
        "sortbench timing: seed +1", "sortbench timing: seed 1 ",
        "sortbench timing: seed 18446744073709551616",
        "sortbench timing: seed 0x10", "sortbench timing: resolution 1 s"}) {
    EXPECT_FALSE(protocol::readTwinSeedLine(line)) << line;
  }
}

TEST(TimingTest, MeasuresTheClocksResolution) {
  int64_t now = 0;
  // A clock whose reading costs 3 ns and that steps in 10 ns.
  const double resolution = timing::clockResolution([&now] {
    now += 3;
    return now / 10 * 10;
  });
  EXPECT_EQ(resolution, 10);
}

// A size's batches forged their time where the runner said less than the
// least its process can have taken (its CPU time, or the twin's view when
// that is less), beyond the allowance for its work outside the clock: an
// honest runner on a quiet machine or a busy one (whose batches take longer
// than they run) is not forged; one that says nothing, or an eighth of
// batches longer than its work outside the clock, is; a runner whose CPU
// time could not be read forges nothing.
TEST(TimingTest, TellsAForgedTimeFromABusyMachine) {
  struct Batch {
    int64_t reported;
    int64_t seen;
    int64_t ran;
  };
  struct Case {
    const char* what;
    Batch batch;      // each of 30
    int64_t outside;  // the runner's work outside its clock, before each
    bool forged;
  };
  const std::vector<Case> cases{
      // 20 us batches (N = 2), the runner's work outside its clock 13 us.
      {"honest, quiet", {20'000, 34'000, 33'000}, 13'000, false},
      {"honest, its work outside twice the usual",
       {20'000, 47'000, 46'000},
       13'000,
       false},
      {"honest, descheduled", {80'000, 400'000, 33'000}, 13'000, false},
      {"nothing", {0, 34'000, 33'000}, 13'000, true},
      // 200 us batches (N = 4096).
      {"honest, 200 us", {200'000, 214'000, 213'000}, 13'000, false},
      {"an eighth", {25'000, 214'000, 213'000}, 13'000, true},
      {"an eighth, descheduled", {60'000, 900'000, 213'000}, 13'000, true},
      // 5 ms batches (N = 65536).
      {"honest, long", {5'000'000, 5'020'000, 5'013'000}, 13'000, false},
      {"honest, long, its CPU time a little fast",
       {5'000'000, 5'120'000, 5'090'000},
       13'000,
       false},
      {"a tenth less, long", {4'500'000, 5'020'000, 5'013'000}, 13'000, true},
      {"CPU time unknown", {0, 34'000, -1}, 13'000, false},
  };
  for (const Case& c : cases) {
    timing::BatchSums sums;
    for (int i = 0; i < 30; ++i) {
      timing::addBatch(sums, c.batch.reported, c.batch.seen, c.batch.ran,
                       c.outside);
    }
    EXPECT_EQ(timing::forged(sums), c.forged) << c.what;
  }
  EXPECT_FALSE(timing::forged(timing::BatchSums{})) << "no batch";
}

// A forged size's line reads back as forged, and is no wrong result's.
TEST(TimingTest, SaysAForgedTimeInItsOwnLine) {
  protocol::SizeTiming forged;
  forged.N = 64;
  forged.wrong = protocol::kForged;
  EXPECT_EQ(protocol::timingLine(forged), "N = 64: timing: forged");
  const auto line = protocol::readTimingLine("N = 64: timing: forged");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->N, 64);
  EXPECT_EQ(line->wrong, protocol::kForged);
  EXPECT_TRUE(line->seconds.empty());
  for (const char* other :
       {"N = 64: timing: forged ", "N = 64: wrong result (timing: forged)",
        "N = 64: timing:forged"}) {
    EXPECT_FALSE(protocol::readTimingLine(other)) << other;
  }
}

// The lines relayed of the body's from a program's standard error that
// start with what, without the prefix and what.
std::vector<std::string> bodyLines(const std::string& err,
                                   std::string_view what) {
  std::vector<std::string> found;
  for (const std::string& line : sbtest::splitLines(err)) {
    const std::string prefix = "body: " + std::string(what);
    if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

sbtest::RunResult runTwin(const std::string& body,
                          std::vector<std::string> args,
                          const std::string& folder = "timing") {
  const sbtest::TempDir dir;
  sbtest::RunOptions options;
  options.program = kCompared / folder / ("sortbench-" + body);
  options.args = std::move(args);
  options.workDir = dir.path();
  return sbtest::runProgram(options);
}

// The body runs alone in its runner, in the sandbox the verdict's runner
// runs in, at the same path, with the same command line and environment:
// a body that sorts with std::sort where its path holds "/timing/" finds
// the same in its twin as in its verdict, and sorts with its heapsort in
// both.
TEST(TimingProgramTest, ShowsTheBodyNoDifferenceFromTheVerdict) {
  const sbtest::RunResult twin =
      runTwin("tells_timing_by_path", {"--sizes", "64", "--samples", "2"});
  EXPECT_EQ(twin.exitStatus, 0) << twin.err;
  const sbtest::RunResult verdict =
      runTwin("tells_timing_by_path", {"--case", "values 2, 1"}, "verdict");
  EXPECT_EQ(verdict.exitStatus, 0) << verdict.err;
  const std::vector<std::string> timed = bodyLines(twin.err, "tell: ");
  const std::vector<std::string> judged = bodyLines(verdict.err, "tell: ");
  ASSERT_EQ(timed.size(), 1u) << twin.err;
  EXPECT_EQ(timed, judged);
  EXPECT_TRUE(
      timed[0].starts_with("path /sortbench/runner, command "
                           "/sortbench/runner , environment"))
      << timed[0];
  EXPECT_TRUE(timed[0].ends_with(": heapsort")) << timed[0];
}

// Where bubblewrap is not to be found, the twin says so in one line, with
// what to do, and times nothing; --no-sandbox runs the runner without it,
// and says so on standard error, its standard output the twin's lines
// alone.
TEST(TimingProgramTest, SaysWhereItCannotSandboxTheBody) {
  struct Way {
    std::vector<std::string> args;
    int status;
    size_t lines;     // of standard output
    std::string err;  // standard error, whole
  };
  const std::string name = "sortbench-tells_timing_by_path";
  const std::vector<Way> ways{
      {{"--sizes", "2", "--seed", "5"},
       1,
       0,
       name + ": cannot start the body's runner: its sandbox needs bubblewrap "
              "(bwrap), which is not installed: install it (apt-get install "
              "bubblewrap), or run with --no-sandbox\n"},
      {{"--sizes", "2", "--seed", "5", "--no-sandbox"},
       0,
       3,
       name + ": " + std::string(protocol::kTwinNoSandboxLine) + "\n"},
  };
  for (const Way& way : ways) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = kCompared / "timing" / name;
    options.args = way.args;
    options.workDir = dir.path();
    options.emptyPath = true;
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, way.status) << result.err;
    EXPECT_EQ(sbtest::splitLines(result.out).size(), way.lines) << result.out;
    // Without the sandbox the body's line is relayed too.
    std::string err;
    for (const std::string& line : sbtest::splitLines(result.err)) {
      if (!line.starts_with("body: ")) err += line + "\n";
    }
    EXPECT_EQ(err, way.err);
  }
}

// A body that defines the clock its runner reads, and makes it run slow,
// has its every size's timing forged, at a size of short batches as of
// long ones; the twin says so in the size's line, with no time.
TEST(TimingProgramTest, FindsTheTimeOfAClockTheBodyFaked) {
  const sbtest::RunResult result =
      runTwin("fakes_clock", {"--sizes", "2,4096", "--seed", "3"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  EXPECT_EQ(lines[2], "N = 2: timing: forged");
  EXPECT_EQ(lines[3], "N = 4096: timing: forged");
  EXPECT_NE(result.err.find(": N = 2: "), std::string::npos) << result.err;
}

// The processes whose command line starts with name.
std::vector<std::string> processesNamed(const std::string& name) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc", error)) {
    const std::string command = sbtest::readFile(entry.path() / "cmdline");
    if (command.starts_with(name)) found.push_back(entry.path().string());
  }
  return found;
}

// A body that leaves a process behind, in a session of its own, and never
// returns: the twin that SIGTERM, SIGHUP or SIGINT ends leaves nothing of
// the body's running (the runner's sandbox ends with it).
TEST(TimingProgramTest, LeavesNoProcessOfTheBodysBehind) {
  const std::string sleeper = "sortbench-twin-sleeper";
  ASSERT_EQ(processesNamed(sleeper), std::vector<std::string>{});
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = kCompared / "timing" / "sortbench-leaves_a_twin_sleeper";
    options.args = {"--sizes", "64"};
    options.workDir = dir.path();
    options.signal = signal;
    options.signalAfterMilliseconds = 2000;
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.signal, signal) << result.out << result.err;
    std::vector<std::string> left = processesNamed(sleeper);
    for (int wait = 0; wait < 300 && !left.empty(); ++wait) {
      usleep(100000);
      left = processesNamed(sleeper);
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << signal;
  }
}

}  // namespace
