// End-to-end runs of sortbench-compare on test programs whose counts are
// known, that are broken, slow, quadratic or crash. Nothing here asserts on
// a measured time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "gnuplot.h"
#include "process.h"
#include "run_program.h"
#include "sweep_oracle.h"
#include "twin_lines.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCompare = SORTBENCH_COMPARE;
const fs::path kCompared = SORTBENCH_COMPARED;

std::string program(const std::string& body) {
  return (kCompared / ("sortbench-" + body)).string();
}

// The rows of a CSV text, split at its commas (the test programs' names
// and checks hold none).
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  // A field in quotes may hold commas (the datasheet's values do).
  for (const std::string& line : sbtest::splitLines(csv)) {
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
    rows.push_back(fields);
  }
  return rows;
}

// Whether some line of text starts with start.
bool hasLine(const std::string& text, const std::string& start) {
  const std::vector<std::string> lines = sbtest::splitLines(text);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.starts_with(start);
  });
}

// The verdicts' work clocks, under which what a verdict without
// --time-limit reaches in its own limit follows from the counts alone,
// not from the machine's speed: under the slow one the exhaustive arrays
// and part of the certification set, and no size whose sort would be
// long; under the fast one everything.
const std::string kSlowWork = "SORTBENCH_VERDICT_WORK_CLOCK=1e-5";
const std::string kFastWork = "SORTBENCH_VERDICT_WORK_CLOCK=1e-12";

// The table under the heading "### <title>...", up to the next heading.
std::string tableOf(const std::string& report, const std::string& title) {
  const size_t start = report.find("\n### " + title);
  if (start == std::string::npos) return "";
  return report.substr(start + 1, report.find("\n#", start + 1) - start);
}

class CompareToolTest : public ::testing::Test, protected sbtest::ToolFolders {
 protected:
  sbtest::RunResult compareTool(std::vector<std::string> args,
                                sbtest::RunOptions options = {}) const {
    return run(kCompare, std::move(args), std::move(options));
  }

  // A comparison with no time limit, its verdicts on the work clock.
  sbtest::RunResult compareOnWorkClock(std::vector<std::string> args,
                                       const std::string& clock) const {
    sbtest::RunOptions options;
    options.environment.push_back(clock);
    return compareTool(std::move(args), std::move(options));
  }
};

// Counts known in closed form, a broken sort and a slowed one, on sorted
// input (which the first and the last leave sorted): the CSV holds every
// program and size with the counts, checks and time columns, and the report
// its summary and its tables. Where the broken one's timed results were
// wrong there is no time, and the checks say so.
TEST_F(CompareToolTest, ComparesCountsChecksAndTimesOfSeveralPrograms) {
  const sbtest::RunResult result = compareOnWorkClock(
      {program("counted_only"), program("sorted_wrongly"), program("slowed"),
       "-r3", "--inputs", "sorted", "--csv=out.csv", "--output", "chart.png"},
      kFastWork);
  ASSERT_EQ(result.exitStatus, 0) << result.err;

  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 1u + 3 * 20);
  EXPECT_EQ(sbtest::splitLines(sbtest::readFile(dir() / "out.csv"))[0],
            "program,N,compares,swaps,copies,checks,runs,time_median_s,"
            "time_min_s,time_max_s,counted_time_median_s,ratio_to_first,"
            "p_value,significant,time_low_s,time_high_s,ratio_low,ratio_high,"
            "p_adjusted,unstable,samples,instructions_per_sort,input,"
            "two_states,timing_wrong,instructions_per_element,"
            "branches_per_element,mispredicted_per_element,"
            "d1_misses_per_element,ll_misses_per_element,stable,extra_memory,"
            "extra_memory_at_most,in_place,adaptive,worst_input_found");
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    ASSERT_EQ(row.size(), 36u) << i;
    const size_t k = (i - 1) % 20;
    const int64_t N = int64_t{2} << k;
    EXPECT_EQ(row[1], std::to_string(N));
    EXPECT_EQ(row[22], "sorted");
    EXPECT_EQ(row[21], "") << "no instructions counted";
    EXPECT_EQ(row[10], "") << "the counted program is not timed";
    if (row[0] == "sortbench-sorted_wrongly" && N >= 16) {
      // Sorted, then two values exchanged: wrong, and never timed.
      // (The verdict sorts the named inputs up to N = 16384.)
      EXPECT_EQ(row[5], N <= 16384
                            ? "unsorted verdict:order timing:wrong"
                            : "unsorted verdict:not reached timing:wrong")
          << N;
      EXPECT_EQ(row[24], "not in order") << N;
      // Its verdict failed: no datasheet, rather than a guess.
      for (size_t field = 30; field < 36; ++field) {
        EXPECT_EQ(row[field], "") << N << ": column " << field;
      }
      for (const size_t timed :
           {6U, 7U, 8U, 9U, 11U, 14U, 15U, 19U, 20U, 23U}) {
        EXPECT_EQ(row[timed], "") << N << ": column " << timed;
      }
      continue;
    }
    EXPECT_EQ(row[24], "") << row[0] << " " << N;
    EXPECT_EQ(row[6], "3") << "timing processes";
    // The median lies in its interval, and between the fastest and the
    // slowest process; the ratio in its own interval.
    const double median = std::stod(row[7]);
    EXPECT_LE(std::stod(row[14]), median) << row[0] << " " << N;
    EXPECT_GE(std::stod(row[15]), median) << row[0] << " " << N;
    EXPECT_LE(std::stod(row[8]), std::stod(row[9])) << row[0] << " " << N;
    EXPECT_LE(std::stod(row[16]), std::stod(row[11])) << row[0] << " " << N;
    EXPECT_GE(std::stod(row[17]), std::stod(row[11])) << row[0] << " " << N;
    // With three rounds no test of 40 can be significant.
    EXPECT_EQ(row[13], "no");
    EXPECT_GE(std::stod(row[18]), std::stod(row[12]));
    EXPECT_TRUE(row[19] == "yes" || row[19] == "no");
    EXPECT_TRUE(row[23] == "yes" || row[23] == "no");
    EXPECT_GE(std::stoi(row[20]), 3 * 2) << "samples of three processes";
    if (row[0] != "sortbench-sorted_wrongly") {
      // Two compares, one swap and three copies per element; each compares
      // a value with itself, which tells nothing of the order: the verdict
      // finds too few comparisons.
      EXPECT_EQ(row[2], std::to_string(2 * N));
      EXPECT_EQ(row[3], std::to_string(N));
      EXPECT_EQ(row[4], std::to_string(3 * N));
      EXPECT_EQ(row[5],
                N <= 16384 ? "ok verdict:compares" : "ok verdict:not reached")
          << N;
    }
    if (row[0] == "sortbench-counted_only") {
      EXPECT_EQ(row[11], "1");
      EXPECT_EQ(row[12], "1");
      EXPECT_EQ(row[18], "1");
    }
  }

  // The summary first: with three rounds the estimates, and that no
  // difference can be told real; then each program that failed, and how.
  EXPECT_TRUE(hasLine(result.out, "## Summary"));
  EXPECT_LT(result.out.find("## Summary"), result.out.find("### compares"));
  // Which program is fastest where is the machine's to say (the summary's
  // own test holds its wording): the summary says it, or that it is too
  // close to call.
  EXPECT_TRUE(hasLine(result.out, "- fastest: ") ||
              hasLine(result.out, "- too close to call the fastest: "))
      << result.out;
  EXPECT_TRUE(hasLine(result.out,
                      "- with 3 rounds no one size's difference can be told "
                      "real: the table's tests need -r 11"));
  EXPECT_TRUE(
      hasLine(result.out,
              "- sortbench-sorted_wrongly failed: out of order at "
              "every N from 16 up; its verdict (compares, order, "
              "writes, moves, outside); the timing's check of its results at "
              "every N from 16 up"))
      << result.out;
  // Wrong at every size from 16 up: said once, with its range.
  EXPECT_TRUE(hasLine(result.out,
                      "- timing: wrong result at 17 sizes, N = 16 … 1048576 "
                      "(not in order): no time is shown for them"))
      << result.out;
  EXPECT_EQ(result.out.find("- timing: wrong result at N = "),
            std::string::npos);
  EXPECT_NE(result.out.find(" | wrong result (not in order) | "),
            std::string::npos);
  EXPECT_NE(result.out.find(" | wrong result | "), std::string::npos);
  // Tables with a row per size and a column per program, then a section
  // per program with its fits.
  EXPECT_TRUE(hasLine(result.out, "### compares per pass"));
  EXPECT_TRUE(hasLine(result.out,
                      "| N | sortbench-counted_only | sortbench-sorted_wrongly "
                      "| sortbench-slowed |"));
  EXPECT_TRUE(hasLine(result.out, "| 1048576 | 2097152 | 0 | 2097152 |"));
  EXPECT_TRUE(hasLine(result.out, "### time ratio to sortbench-counted_only"));
  EXPECT_TRUE(hasLine(result.out, "### sortbench-slowed"));
  EXPECT_TRUE(hasLine(
      result.out,
      "    compares  ~ 2 N   (fitted on N >= 2048; rms 0.0%, slope 1.00)"));
  EXPECT_TRUE(hasLine(result.out,
                      "- runs: 3 of the timing twin, 1 of the "
                      "counted program"));
  EXPECT_TRUE(hasLine(result.out, "- verdict: FAILED: "));
  EXPECT_NE(result.out.find("out of order at "), std::string::npos);
  // Said before the runs: three rounds are too few for the table's tests.
  EXPECT_TRUE(result.err.starts_with(
      "sortbench-compare: with -r 3, no difference in time can be "
      "significant: the 40 tests of 3 programs need at least -r 11 (the "
      "ratios and their intervals are shown all the same)\n"))
      << result.err;
  // Progress, a line per finished round or run when standard error is no
  // terminal.
  EXPECT_TRUE(hasLine(result.err, "sortbench-compare: timing round 3 of 3: "));
  EXPECT_TRUE(
      hasLine(result.err, "sortbench-compare: sortbench-slowed: verdict: "));
  EXPECT_EQ(tools::checkPng(sbtest::readFile(dir() / "chart.png")), "");
  EXPECT_FALSE(temporaryFilesLeft());
}

// A quadratic sort under a time limit: the sizes a run reached count, in
// the counts and in the checks alike, the others say in both that they
// were not reached, and the runs say where they stopped. Which sizes a
// second reaches is the machine's: this holds whatever they are (and no
// machine sorts 2^20 values by insertion in a second).
TEST_F(CompareToolTest, KeepsTheSizesARunReachedBeforeTheTimeLimit) {
  const sbtest::RunResult result =
      compareTool({program("insertion_sort"), "-r", "1", "--time-limit", "1",
                   "--csv", "out.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 21u);
  const std::string notReached = "not reached in 1 s";
  size_t reached = 0;  // the sizes the counted run reached, from the first
  for (size_t k = 0; k < 20; ++k) {
    const std::vector<std::string>& row = rows[k + 1];
    const std::string N = std::to_string(int64_t{2} << k);
    ASSERT_EQ(row.size(), 36u) << N;
    const bool counted = !row[2].empty();
    if (counted) {
      EXPECT_EQ(reached, k) << "N = " << N << " counted after a gap";
      ++reached;
    }
    EXPECT_EQ(!row[5].empty(), counted) << "N = " << N << ": " << row[5];
    // The counts and the checks tables tell the same.
    EXPECT_TRUE(
        hasLine(tableOf(result.out, "compares per pass"),
                "| " + N + " | " + (counted ? row[2] : notReached) + " |"))
        << N;
    EXPECT_TRUE(
        hasLine(tableOf(result.out, "checks"),
                "| " + N + " | " + (counted ? row[5] : notReached) + " |"))
        << N;
  }
  if (reached > 0) {
    EXPECT_EQ(rows[1][2], "1");  // N = 2: one comparison
    EXPECT_TRUE(rows[1][5].starts_with("ok")) << rows[1][5];
    EXPECT_TRUE(hasLine(result.out, "- checks: ok at every size reached"));
  } else {
    EXPECT_TRUE(hasLine(result.out,
                        "- checks: none made: no counted run reached a size"));
  }
  // The counted run stopped after the last size it counted.
  const std::string where =
      reached == 0 ? "before N = 2"
                   : "after N = " + std::to_string(int64_t{2} << (reached - 1));
  EXPECT_TRUE(
      hasLine(result.out,
              "- 2 runs stopped at the time limit of 1 s " + where) ||
      hasLine(result.out, "- 1 run stopped at the time limit of 1 s " + where))
      << where << "\n"
      << result.out;
  std::vector<std::string> empty(30);
  empty[0] = "sortbench-insertion_sort";
  empty[1] = "1048576";
  empty[22] = "random";
  // (The datasheet's columns after them are the program's, on every row.)
  ASSERT_EQ(rows[20].size(), 36u);
  EXPECT_EQ(std::vector<std::string>(rows[20].begin(), rows[20].begin() + 30),
            empty);
  EXPECT_EQ(rows[20][30], rows[1][30]);
  EXPECT_TRUE(hasLine(result.out, "| 1048576 | " + notReached + " |"));
  EXPECT_FALSE(temporaryFilesLeft());
}

// Sizes of the user's own, the empty array and three values among them:
// every table and the CSV have those sizes, the counted runs and the
// timed runs sort them, and the checks say where a sort went wrong, also
// in its timed runs, and what the verdict found elsewhere (in the
// exhaustive arrays, which its work clock lets it reach). --min-n and
// --max-n take a stretch of the sweep's sizes.
TEST_F(CompareToolTest, ComparesAtSizesOfTheUsersChoosing) {
  const sbtest::RunResult result = compareOnWorkClock(
      {program("insertion_sort"), program("wrong_on_three"), "--sizes",
       "1000,0,1,3,100", "-r", "2", "--csv", "out.csv"},
      kSlowWork);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 1u + 2 * 5);
  const std::vector<std::string> sizes{"0", "1", "3", "100", "1000"};
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    EXPECT_EQ(row[1], sizes[(i - 1) % 5]);
    EXPECT_FALSE(row[2].empty()) << "counted at N = " << row[1];
    if (row[0] == "sortbench-insertion_sort") {
      EXPECT_TRUE(row[5].starts_with("ok")) << row[1] << ": " << row[5];
      EXPECT_FALSE(row[7].empty()) << "timed at N = " << row[1];
    }
  }
  // Three values, sorted wrong in about one array of six: the timed runs
  // catch it, and no time is shown.
  EXPECT_EQ(rows[8][0], "sortbench-wrong_on_three");
  EXPECT_EQ(rows[8][1], "3");
  EXPECT_EQ(rows[8][24], "not in order");
  EXPECT_EQ(rows[8][7], "");
  EXPECT_NE(rows[8][5].find("timing:wrong"), std::string::npos) << rows[8][5];
  for (const char* size : {"| 0 |", "| 1 |", "| 3 |", "| 100 |", "| 1000 |"}) {
    EXPECT_NE(result.out.find(std::string("\n") + size), std::string::npos)
        << size;
  }
  EXPECT_EQ(result.out.find("\n| 2 |"), std::string::npos);
  EXPECT_NE(result.out.find("| elsewhere | "), std::string::npos);
  EXPECT_NE(result.out.find(" verdict:order (exhaustive arrays, "),
            std::string::npos)
      << result.out;

  const sbtest::RunResult stretch = compareOnWorkClock(
      {program("insertion_sort"), "--min-n", "4", "--max-n", "8", "-r", "1"},
      kSlowWork);
  ASSERT_EQ(stretch.exitStatus, 0) << stretch.err;
  EXPECT_NE(stretch.out.find("\n| 4 | "), std::string::npos);
  EXPECT_NE(stretch.out.find("\n| 8 | "), std::string::npos);
  EXPECT_EQ(stretch.out.find("\n| 2 | "), std::string::npos);
  EXPECT_EQ(stretch.out.find("\n| 16 | "), std::string::npos);
  const sbtest::RunResult none = compareTool(
      {program("insertion_sort"), "--min-n", "100", "--max-n", "8"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_TRUE(
      none.err.starts_with("sortbench-compare: no size between "
                           "--min-n 100 and --max-n 8\n"))
      << none.err;
}

// An output a program could not write (here a file size limit, as a full
// disk would be) ends the comparison with the program's own words, the
// system's reason among them, and status 1.
TEST_F(CompareToolTest, SaysWhyARunLostItsOutput) {
  sbtest::RunOptions limited;
  limited.fileSizeLimitBytes = 2000;
  const sbtest::RunResult result =
      compareTool({program("counted_only"), "-r", "1"}, limited);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(hasLine(result.err,
                      "sortbench-compare: the counted run of "
                      "sortbench-counted_only lost its output: "
                      "sortbench-counted_only: cannot write data.csv: File "
                      "too large"))
      << result.err;
  EXPECT_FALSE(temporaryFilesLeft());
}

// The timing twin times only sorts that happened: a body that sorts
// nothing, stops sorting after a number of calls, or copies results it
// sorted ahead for inputs it predicted, gets no time but the wrong result;
// one that remembers its inputs never meets one again (but at N = 2, where
// there are four).
TEST_F(CompareToolTest, TheTwinTimesOnlySortsThatHappened) {
  const auto twin = [&](const std::string& body, std::vector<std::string> args,
                        const sbtest::RunOptions& options = {}) {
    sbtest::RunOptions run = options;
    run.program = kCompared / "timing" / ("sortbench-" + body);
    run.args = std::move(args);
    run.workDir = dir();
    return sbtest::runProgram(run);
  };
  struct Case {
    const char* body;
    std::string size;
    std::string wrong;
  };
  for (const Case& c : {Case{"counted_only", "64", "not in order"},
                        Case{"stops_after_calls", "8", "not in order"},
                        Case{"stops_after_calls", "16", "not in order"},
                        Case{"predicts_inputs", "64", "values changed"}}) {
    const sbtest::RunResult result = twin(c.body, {"--sizes", c.size});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(hasLine(result.out,
                        "N = " + c.size + ": wrong result (" + c.wrong + ")"))
        << c.body << ":\n"
        << result.out;
  }
  // Each copy of the body in a twin's runner says, as the runner ends, how
  // many of its inputs it had met before: none.
  const auto noRepeats = [](const sbtest::RunResult& result) {
    std::vector<std::string> said;
    for (const std::string& line : sbtest::splitLines(result.err)) {
      if (line.starts_with("body: repeats ")) said.push_back(line);
    }
    EXPECT_FALSE(said.empty()) << result.err;
    for (const std::string& line : said) {
      EXPECT_EQ(line, "body: repeats 0") << result.err;
    }
  };
  for (const char* size : {"64", "4096", "16384"}) {
    const sbtest::RunResult result =
        twin("remembers_inputs", {"--sizes", size});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.find("wrong"), std::string::npos) << result.out;
    noRepeats(result);
  }
  // Under cachegrind too, which the twin runs its runner under: the
  // counted sorts are of inputs no earlier sort of the runner saw.
  // (Valgrind cannot run what AddressSanitizer built.)
#ifndef __SANITIZE_ADDRESS__
  if (!tools::findProgram("valgrind").empty()) {
    const fs::path count = dir() / "cg.out";
    const sbtest::RunResult result =
        twin("remembers_inputs", {"--instructions", "--sizes=1024",
                                  "--cachegrind-out-file=" + count.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(hasLine(result.out, "N = 1024: instructions of 16 sorts"))
        << result.out;
    noRepeats(result);
    EXPECT_NE(sbtest::readFile(count).find("\nsummary: "), std::string::npos);
  }
#endif
}

// A body that fakes its runner's clock: the twin finds its time forged,
// and the comparison shows that like a wrong result, with no time.
TEST_F(CompareToolTest, ShowsAForgedTimeLikeAWrongResult) {
  const sbtest::RunResult result =
      compareTool({program("fakes_clock"), "-r", "1", "--sizes", "4096"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out, "| 4096 | timing: forged |")) << result.out;
  EXPECT_TRUE(hasLine(result.out, "| 4096 | ok timing:forged |")) << result.out;
  EXPECT_TRUE(hasLine(result.out,
                      "- timing: forged (its times were shorter than its "
                      "process ran) at N = 4096: no time is shown for that "
                      "size"))
      << result.out;
}

// The twin draws its inputs from the seed it is given, and says it: two
// twins given one seed sort the same sequence, one given another seed
// another; without --seed it picks one of its own. (The sorts a twin makes
// depend on the clock: the sequences are held alike as far as both go.)
TEST_F(CompareToolTest, TheTwinSortsTheSequenceItsSeedDraws) {
  const auto sorted = [&](std::vector<std::string> seed, const char* size) {
    sbtest::RunOptions run;
    run.program = kCompared / "timing" / "sortbench-logs_inputs";
    run.args = {"--sizes", size, "--samples", "2"};
    for (std::string& arg : seed) run.args.push_back(std::move(arg));
    run.workDir = dir();
    const sbtest::RunResult result = sbtest::runProgram(run);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> lines = sbtest::splitLines(result.out);
    EXPECT_GE(lines.size(), 2u) << result.out;
    const std::string seedLine = lines.size() > 1 ? lines[1] : "";
    // Its body tells each input it sorted, as its runner ends.
    std::vector<std::string> inputs;
    for (const std::string& line : sbtest::splitLines(result.err)) {
      if (line.starts_with("body: input ")) inputs.push_back(line);
    }
    return std::pair{seedLine, inputs};
  };
  const auto alike = [](const std::vector<std::string>& a,
                        const std::vector<std::string>& b) {
    const size_t n = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<long>(n), b.begin());
  };
  for (const char* size : {"64", "4096"}) {
    const auto [line, first] = sorted({"--seed", "7"}, size);
    const auto [again, second] = sorted({"--seed=7"}, size);
    const auto [other, third] = sorted({"--seed", "8"}, size);
    const auto [picked, fourth] = sorted({}, size);
    EXPECT_EQ(line, "sortbench timing: seed 7");
    EXPECT_EQ(again, line);
    EXPECT_EQ(other, "sortbench timing: seed 8");
    EXPECT_TRUE(picked.starts_with("sortbench timing: seed ")) << picked;
    // A first sort, then at least two samples.
    ASSERT_GE(std::min({first.size(), second.size(), third.size()}), 3u);
    EXPECT_TRUE(alike(first, second)) << size;
    EXPECT_FALSE(alike(first, third)) << size;
    EXPECT_FALSE(alike(first, fourth)) << size;
  }
}

// A program that crashes keeps the sizes it completed and says how it
// ended.
TEST_F(CompareToolTest, SaysHowACrashingProgramEnded) {
  const sbtest::RunResult result = compareTool({program("crashes"), "-r", "1"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out, "| 1024 | 17276 |"));
  EXPECT_TRUE(hasLine(result.out, "| 2048 | not reached |"));
  // The timing twin's runner is killed by the signal, which the twin says
  // as it ends with status 1; the counted program says its crash and ends
  // with status 1.
  EXPECT_TRUE(hasLine(result.out,
                      "- 1 run ended with status 1 after N = 1024: "
                      "sortbench-crashes: the body's runner stopped: killed "
                      "by SIGABRT (Aborted) at N = 2048"));
  EXPECT_TRUE(hasLine(result.out,
                      "- 1 run ended with status 1 after N = 1024: "
                      "sortbench-crashes: the sort body crashed at N = 2048 "
                      "(SIGABRT)"));
  // The verdict sorts in a process of its own, whose crash it names.
  EXPECT_TRUE(hasLine(result.out,
                      "- verdict: FAILED: the body ended the program at N = "
                      "2048 (sorted)"));
}

// A body that writes the verdict's passing line: the program's verdict is
// the verdict's own, from its standard output and its status, which failed
// it.
TEST_F(CompareToolTest, TakesTheVerdictFromTheVerdictAlone) {
  const sbtest::RunResult result =
      compareTool({program("forges_at_three"), "-r", "1"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.find("verdict: passed"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\n- verdict: FAILED: "), std::string::npos)
      << result.out;
}

// What is not a sortbench program stops the comparison before any long run.
TEST_F(CompareToolTest, RefusesWhatIsNotASortbenchProgramAtOnce) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases{
      {{program("counted_only"), "/bin/echo"},
       "sortbench-compare: /bin/echo is not a sortbench program (its --version "
       "names no sort body)\n"},
      {{(kCompared / "timing" / "sortbench-counted_only").string()},
       "sortbench-compare: " +
           (kCompared / "timing" / "sortbench-counted_only").string() +
           " is a timing twin: name the counted program, and the tool finds "
           "its twin\n"},
      {{"no-such-sort"},
       "sortbench-compare: cannot run no-such-sort: no such program\n"},
      {{"--", "-r"}, "sortbench-compare: cannot run -r: no such program\n"},
      {{program("counted_only") + "-missing"},
       "sortbench-compare: cannot run " + program("counted_only") +
           "-missing: no such program\n"},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = compareTool(c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(temporaryFilesLeft());
  }
}

TEST_F(CompareToolTest, AnswersUsageErrorsHelpAndVersion) {
  const std::string usage =
      "Usage: sortbench-compare PROGRAM... [OPTION]...\nTry "
      "'sortbench-compare --help'\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases{
      {{}, "sortbench-compare: no program given\n" + usage},
      {{program("counted_only"), "-r", "0"},
       "sortbench-compare: option '-r' takes a whole number from 1 to 1000, "
       "not '0'\n" +
           usage},
      {{program("counted_only"), "--time-limit=1e308"},
       "sortbench-compare: option '--time-limit' takes at most 1e+09 "
       "seconds, not '1e308'\n" +
           usage},
      {{program("counted_only"), "--time-limit", "soon"},
       "sortbench-compare: option '--time-limit' takes a number of seconds, "
       "not 'soon'\n" +
           usage},
      {{program("counted_only"), "--svg"},
       "sortbench-compare: unknown option '--svg'\n" + usage},
      {{program("counted_only"), "-o"},
       "sortbench-compare: option '-o' needs a value\n" + usage},
      {{program("counted_only"), "--csv", "no/such/out.csv"},
       "sortbench-compare: no/such/out.csv cannot be written: its folder "
       "no/such "
       "does not exist\n"},
      {{program("counted_only"), "-o", "."},
       "sortbench-compare: . is a folder\n"},
      {{program("counted_only"), "-o", "chart.jpg"},
       "sortbench-compare: -o takes a chart file ending in .png or .svg, not "
       "'chart.jpg'\n" +
           usage},
      {{program("counted_only"), "-o", "chart"},
       "sortbench-compare: -o takes a chart file ending in .png or .svg, not "
       "'chart'\n" +
           usage},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = compareTool(c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.error;
    EXPECT_EQ(result.err, c.error);
  }
  // A chart that could not be drawn is said before the runs.
  sbtest::RunOptions noPath;
  noPath.emptyPath = true;
  const sbtest::RunResult noGnuplot =
      compareTool({program("counted_only"), "-o", "chart.png"}, noPath);
  EXPECT_EQ(noGnuplot.exitStatus, 1);
  EXPECT_EQ(noGnuplot.err,
            "sortbench-compare: no chart can be drawn: gnuplot not found on "
            "PATH (Debian package gnuplot-nox)\n");
  const sbtest::RunResult help = compareTool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(help.out.starts_with(usage.substr(0, usage.find('\n') + 1)));
  EXPECT_NE(help.out.find("signed-rank test"), std::string::npos);
  const sbtest::RunResult version = compareTool({"--version"});
  EXPECT_EQ(version.out,
            std::string("sortbench-compare ") + SORTBENCH_VERSION + "\n");
}

// An output that names an input (the program, its twin, its verdict) or
// the other output is refused before any run, also when neither output
// exists yet.
TEST_F(CompareToolTest, RefusesOutputsThatWouldReplaceAnInput) {
  const std::string counted = program("counted_only");
  const std::string twin =
      (kCompared / "timing" / "sortbench-counted_only").string();
  const std::string verdict =
      (kCompared / "verdict" / "sortbench-counted_only").string();
  const std::string before = sbtest::readFile(counted);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string usage =
      "Usage: sortbench-compare PROGRAM... [OPTION]...\nTry "
      "'sortbench-compare --help'\n";
  const std::vector<Case> cases{
      {{counted, "--csv", counted},
       "sortbench-compare: the CSV file " + counted +
           " would overwrite the program " + counted + "\n"},
      {{counted, "--json",
        kCompared.string() + "/./timing/sortbench-counted_only"},
       "sortbench-compare: the JSON file " + kCompared.string() +
           "/./timing/sortbench-counted_only would overwrite the timing twin " +
           twin + "\n"},
      {{counted, "--csv=" + verdict},
       "sortbench-compare: the CSV file " + verdict +
           " would overwrite the verdict " + verdict + "\n"},
      {{counted, "--csv", "new.x", "-o", "./new.x"},
       "sortbench-compare: --csv and -o name the same file\n" + usage},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = compareTool(c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir() / "new.x"));
    EXPECT_FALSE(temporaryFilesLeft());
  }
  EXPECT_EQ(sbtest::readFile(counted), before);
}

// Runs that cannot be what a sortbench program writes are refused: too
// much output, or no data.csv at the end of a whole run.
TEST_F(CompareToolTest, RefusesRunsThatWroteTooMuchOrNoDataFile) {
  struct Case {
    std::string body;
    std::string refused;  // the program whose run is refused
    std::string error;
  };
  const std::vector<Case> cases{
      // (The twin's runner writes the body's output on the twin's
      // standard error, never on its standard output: the counted program
      // is refused.)
      {"floods_output", program("floods_output"),
       " wrote more than 16 MiB to standard output: not a sortbench run\n"},
      {"removes_data_file", program("removes_data_file"),
       " did not write a sortbench sweep: it wrote no data.csv\n"},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = compareTool({program(c.body), "-r", "1"});
    EXPECT_EQ(result.exitStatus, 2) << c.body;
    EXPECT_TRUE(
        result.err.ends_with("sortbench-compare: " + c.refused + c.error))
        << result.err;
    EXPECT_FALSE(temporaryFilesLeft());
  }
}

// The processes whose environment holds variable ("NAME=value").
std::vector<std::string> processesWith(const std::string& variable) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    for (std::string set; std::getline(in, set, '\0');) {
      if (set == variable) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

// A run stopped at the time limit takes everything it started with it:
// the body starts a process and never returns, in the twin, the counted
// program and the verdict alike. However many of them came to start one
// in the time, no process of theirs outlives the comparison.
TEST_F(CompareToolTest, LeavesNoProcessBehindAtTheTimeLimit) {
  const fs::path pids = dir() / "orphans.pid";
  const std::string mark = "SORTBENCH_TEST_ORPHAN_FILE=" + pids.string();
  sbtest::RunOptions options;
  options.environment.push_back(mark);
  // Outside the sandbox, where the body sees the file it is told of (the
  // sandbox's own processes end with it: the verdict's and the twin's
  // tests hold that).
  const sbtest::RunResult result =
      compareTool({program("leaves_a_child"), "-r", "1", "--time-limit", "1",
                   "--no-sandbox"},
                  options);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The twin and the counted program never finish their first size.
  EXPECT_TRUE(hasLine(result.out,
                      "- 2 runs stopped at the time limit of 1 s before N = 2"))
      << result.out;
  std::vector<std::string> left = processesWith(mark);
  for (int i = 0; i < 100 && !left.empty(); ++i) {
    usleep(50000);
    left = processesWith(mark);
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "processes outlived the run";
  // Each background process its body started, by the pid it wrote, is
  // gone (not only ended, but reaped). The verdict has ten seconds more
  // than the limit, in which its child reaches its first array of two
  // values on any machine: at least that one started a process.
  const std::vector<std::string> started =
      sbtest::splitLines(sbtest::readFile(pids));
  EXPECT_FALSE(started.empty()) << "no body started a process";
  for (const std::string& pid : started) {
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = kill(std::stoi(pid), 0) != 0 && errno == ESRCH;
      if (!gone) usleep(50000);
    }
    EXPECT_TRUE(gone) << "process " << pid << " outlived its run";
  }
}

// A body that never finishes a size: nothing is said about counts or
// checks that no run measured.
TEST_F(CompareToolTest, SaysSoWhenNoSizeWasReached) {
  const sbtest::RunResult result =
      compareTool({program("waits_forever"), "-r", "1", "--time-limit", "0.5"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out, "| 2 | not reached in 0.5 s |"));
  EXPECT_TRUE(hasLine(result.out,
                      "- checks: none made: no counted run reached a size"));
  EXPECT_TRUE(hasLine(result.out, "    no size was reached: nothing to fit"));
  EXPECT_EQ(result.out.find("no counted comparisons"), std::string::npos);
  EXPECT_EQ(result.out.find("ok at every size"), std::string::npos);
}

// Under cachegrind, the instructions of the sorts alone, per sort: the
// whole twin less a whole run of as many empty sorts. The slowed body's
// busy loop of 64 steps per value makes them grow as N; a body that turns
// callgrind's collection off around its sort is counted all the same.
// Without valgrind the option stops the tool at once.
TEST_F(CompareToolTest, CountsTheInstructionsOfTheSortsUnderCachegrind) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
#endif
  // On sorted input, which both leave sorted: a body of 64 no-ops, and the
  // slowed one, whose busy loop of 64 steps per value grows as N.
  const sbtest::RunResult result =
      compareTool({program("nops"), program("slowed"), "-r", "1",
                   "--instructions", "--inputs", "sorted", "--csv", "out.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out,
                      "### instructions per sort of the timing twin "
                      "(cachegrind)"));
  EXPECT_NE(result.out.find("- instructions: counted under cachegrind over "
                            "the whole twin, less a whole run of as many "
                            "empty sorts on the same inputs, per sort"),
            std::string::npos)
      << result.out;
  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 41u);
  // The body's own instructions, whatever the size: what calling it and
  // everything else the twin does is not among them.
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(rows[k + 1][0], "sortbench-nops");
    const double counted = std::stod(rows[k + 1][21]);
    EXPECT_GE(counted, 64) << rows[k + 1][1];
    EXPECT_LE(counted, 66) << rows[k + 1][1];
  }
  for (size_t k = 5; k < 20; ++k) {
    const double N = static_cast<double>(int64_t{2} << k);
    const double perValue = std::stod(rows[k + 21][21]) / N;
    EXPECT_GE(perValue, 64 * 2) << N;
    EXPECT_LE(perValue, 64 * 8) << N;
    const double growth =
        std::stod(rows[k + 21][21]) / std::stod(rows[k + 20][21]);
    EXPECT_NEAR(growth, 2, 0.05) << N;
  }

  // The heapsort inside callgrind's toggles: at least ten instructions per
  // value at every size, where trusting the toggles counted none.
  const sbtest::RunResult toggled =
      compareTool({program("toggles_callgrind"), "-r", "1", "--instructions",
                   "--max-n", "1024", "--csv", "toggled.csv"});
  ASSERT_EQ(toggled.exitStatus, 0) << toggled.err;
  // Its client requests are said, as a count they could shorten; the
  // nops and the slowed body make none.
  const std::string requests =
      "the twin's code makes valgrind client requests, with which it can run "
      "work on the real processor, uncounted (VALGRIND_NON_SIMD_CALL)";
  EXPECT_NE(toggled.out.find(requests), std::string::npos) << toggled.out;
  EXPECT_EQ(result.out.find(requests), std::string::npos);
  const auto counted = csvRows(sbtest::readFile(dir() / "toggled.csv"));
  ASSERT_EQ(counted.size(), 11u);
  for (size_t k = 1; k < counted.size(); ++k) {
    const double N = std::stod(counted[k][1]);
    EXPECT_GE(std::stod(counted[k][21]), 10 * N) << N;
  }

  sbtest::RunOptions noPath;
  noPath.emptyPath = true;
  const sbtest::RunResult noValgrind =
      compareTool({program("slowed"), "--instructions"}, noPath);
  EXPECT_EQ(noValgrind.exitStatus, 1);
  EXPECT_EQ(noValgrind.err,
            "sortbench-compare: --instructions needs valgrind, not found on "
            "PATH (Debian package valgrind)\n");
}

// A twin's --explain on a body of known access pattern: an insertion sort
// of sorted input reads its array once, in order, so that each cache line
// of the input misses the first-level cache once (N / 16 misses of 64-byte
// lines, the input four times the size of a first-level cache), and it
// branches alike at every element, so the predictor misses nearly none.
// Two runs of the same seed give the same figures; the temporary files go.
TEST_F(CompareToolTest, ExplainsASequentialPassUnderCachegrind) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
#endif
  const auto twin = [&](std::vector<std::string> args) {
    sbtest::RunOptions options;
    options.program = kCompared / "timing" / "sortbench-insertion_sort";
    options.args = std::move(args);
    options.workDir = dir();
    options.environment.push_back("TMPDIR=" + tmp().string());
    return sbtest::runProgram(options);
  };
  const sbtest::RunResult pass =
      twin({"--explain", "--input=sorted", "--sizes=262144", "--seed=7"});
  ASSERT_EQ(pass.exitStatus, 0) << pass.err;
  const std::vector<std::string> lines = sbtest::splitLines(pass.out);
  ASSERT_EQ(lines.size(), 3u) << pass.out;
  EXPECT_EQ(lines[0], "sortbench timing: seed 7");
  const std::optional<std::string> caches = protocol::readCachesLine(lines[1]);
  ASSERT_TRUE(caches) << lines[1];
  // The first-level data cache, as cachegrind names it: "D1 48 KiB (64 B
  // lines, 12-way)".
  const std::smatch d1 = [&] {
    std::smatch match;
    std::regex_search(*caches, match,
                      std::regex("D1 ([0-9]+) KiB \\(([0-9]+) B lines"));
    return match;
  }();
  ASSERT_EQ(d1.size(), 3u) << *caches;
  const double lineBytes = std::stod(d1[2]);
  ASSERT_LE(std::stod(d1[1]) * 1024 * 4, 262144 * 4) << *caches;
  const std::optional<protocol::Explained> explained =
      protocol::readExplainLine(lines[2]);
  ASSERT_TRUE(explained) << lines[2];
  EXPECT_EQ(explained->N, 262144);
  EXPECT_NEAR(explained->firstLevel, 4 / lineBytes, 0.05 * 4 / lineBytes)
      << lines[2];
  EXPECT_LT(explained->mispredicted, 0.001) << lines[2];
  EXPECT_GE(explained->branches, 1) << lines[2];
  EXPECT_LE(explained->branches, 3) << lines[2];
  EXPECT_GE(explained->instructions, 3) << lines[2];
  EXPECT_LE(explained->instructions, 20) << lines[2];
  EXPECT_LE(explained->lastLevel, explained->firstLevel) << lines[2];

  // Random input, sorted in N^2 / 4 swaps: the same figures again.
  const std::vector<std::string> random{"--explain", "--sizes=16,256",
                                        "--seed=11"};
  const sbtest::RunResult first = twin(random);
  const sbtest::RunResult second = twin(random);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(sbtest::splitLines(first.out).size(), 4u) << first.out;
  EXPECT_EQ(first.out, second.out);
  const auto at256 =
      protocol::readExplainLine(sbtest::splitLines(first.out).back());
  ASSERT_TRUE(at256);
  EXPECT_GT(at256->mispredicted, 0.5);
  EXPECT_GT(at256->instructions, 256 / 4);
  EXPECT_TRUE(std::filesystem::is_empty(tmp())) << tmp();

  // A result that is wrong is said, as the timing says it.
  {
    sbtest::RunOptions options;
    options.program = kCompared / "timing" / "sortbench-counted_only";
    options.args = {"--explain", "--sizes=64", "--seed=3"};
    options.workDir = dir();
    const sbtest::RunResult wrong = sbtest::runProgram(options);
    EXPECT_EQ(wrong.exitStatus, 0) << wrong.err;
    EXPECT_TRUE(hasLine(wrong.out, "N = 64: wrong result (not in order)"))
        << wrong.out;
  }
  {
    sbtest::RunOptions options;
    options.program = kCompared / "timing" / "sortbench-insertion_sort";
    options.args = {"--explain", "--sizes=64"};
    options.workDir = dir();
    options.emptyPath = true;
    const sbtest::RunResult noValgrind = sbtest::runProgram(options);
    EXPECT_EQ(noValgrind.exitStatus, 1);
    EXPECT_EQ(noValgrind.out, "");
    EXPECT_EQ(noValgrind.err,
              "sortbench-insertion_sort: --explain needs valgrind, not found "
              "on PATH (Debian package valgrind)\n");
  }
  const sbtest::RunResult both = twin({"--explain", "--instructions"});
  EXPECT_EQ(both.exitStatus, 2);
  EXPECT_NE(both.err.find("--explain runs --instructions itself"),
            std::string::npos)
      << both.err;
}

// compare's --explain: the figures per element beside the times, in the
// report's table, the CSV and the summary, with the simulated caches
// named. The nops body costs its 64 no-ops a call and nothing per element
// more, so its instructions per element are 64 / N.
TEST_F(CompareToolTest, ExplainsTheSortsOfAComparison) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
#endif
  const sbtest::RunResult result = compareTool(
      {program("nops"), program("slowed"), "-r", "1", "--explain", "--inputs",
       "sorted", "--max-n", "4096", "--csv", "out.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out,
                      "The timing twin's sorts under cachegrind's cache and "
                      "branch simulation, less as many empty sorts of the "
                      "same inputs, over the elements sorted; simulated "
                      "caches: I1 "))
      << result.out;
  for (const char* title : {"instructions per element", "branches per element",
                            "mispredicted branches per element",
                            "first-level data misses per element",
                            "last-level misses per element"}) {
    const std::vector<std::string> lines =
        sbtest::splitLines(tableOf(result.out, title));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return std::regex_match(
                                  line, std::regex("\\| [0-9]+ \\| -?[0-9.]+ "
                                                   "\\| -?[0-9.]+ \\|"));
                            }),
              12)
        << title << "\n"
        << result.out;
  }
  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 1u + 2 * 12);
  for (size_t i = 1; i < rows.size(); ++i) {
    const double N = std::stod(rows[i][1]);
    ASSERT_EQ(rows[i].size(), 36u);
    const double perSort = std::stod(rows[i][21]);
    const double perElement = std::stod(rows[i][25]);
    // The same count, per sort and per element.
    EXPECT_NEAR(perElement * N, perSort, 1e-6 * perSort + 1e-9) << i;
    if (rows[i][0] == "sortbench-nops") {
      EXPECT_NEAR(perElement, 64 / N, 2 / N) << N;
    } else {
      EXPECT_GE(perElement, 64 * 2) << N;
    }
    for (size_t c = 26; c < 30; ++c) EXPECT_FALSE(rows[i][c].empty()) << i;
  }
  // The slowed body's busy loop costs instructions, not misses: the summary
  // names the instructions where it explains the slowed body's time.
  EXPECT_TRUE(std::regex_search(
      result.out,
      std::regex("\n- sortbench-slowed [0-9.]+× sortbench-nops at N = 4096: "
                 "[0-9.]+ vs [0-9.]+ instructions(, [^\n]*)? per element\n")))
      << result.out;

  sbtest::RunOptions noPath;
  noPath.emptyPath = true;
  const sbtest::RunResult noValgrind =
      compareTool({program("slowed"), "--explain"}, noPath);
  EXPECT_EQ(noValgrind.exitStatus, 1);
  EXPECT_EQ(noValgrind.err,
            "sortbench-compare: --explain needs valgrind, not found on PATH "
            "(Debian package valgrind)\n");
}

// Two bodies on three inputs: a table of each on each, then each input's
// report; the CSV names the input of every row. Insertion sort compares
// N - 1 times on sorted input and N(N-1)/2 on reversed.
TEST_F(CompareToolTest, ComparesOnSeveralInputs) {
  const sbtest::RunResult result = compareOnWorkClock(
      {program("insertion_sort"), program("counted_only"), "-r", "1", "--max-n",
       "4096", "--inputs", "random,sorted,reversed", "--csv", "out.csv", "-o",
       "grid.svg"},
      kSlowWork);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out, "## Every program on every input"));
  EXPECT_TRUE(hasLine(result.out, "| sorted | compares N (slope 1.00)"));
  EXPECT_TRUE(hasLine(result.out, "| reversed | compares N^2 (slope 2.00)"));
  for (const char* input : {"random", "sorted", "reversed"}) {
    EXPECT_TRUE(hasLine(result.out, std::string("# Input: ") + input));
  }
  const auto rows = csvRows(sbtest::readFile(dir() / "out.csv"));
  ASSERT_EQ(rows.size(), 1u + 3 * 2 * 12);
  EXPECT_EQ(rows[0][22], "input");
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    ASSERT_EQ(row.size(), 36u);
    const int64_t N = std::stoll(row[1]);
    EXPECT_FALSE(row[2].empty()) << row[0] << " " << row[22] << " " << N;
    if (row[0] != "sortbench-insertion_sort") continue;
    if (row[22] == "sorted") {
      EXPECT_EQ(row[2], std::to_string(N - 1));
    }
    if (row[22] == "reversed") {
      EXPECT_EQ(row[2], std::to_string(N * (N - 1) / 2));
    }
  }
  // A chart named .svg is an SVG document, never a PNG under that name.
  const std::string svg = sbtest::readFile(dir() / "grid.svg");
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n\n")) << svg.substr(svg.size() - 40);
  EXPECT_FALSE(temporaryFilesLeft());
}

// The same program twice is how a user sees the noise floor.
TEST_F(CompareToolTest, TakesTheSameProgramTwice) {
  const sbtest::RunResult result = compareTool(
      {program("counted_only"), program("counted_only"), "-r", "2"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(hasLine(result.out,
                      "| N | sortbench-counted_only | sortbench-counted_only "
                      "(2) |"));
}

// The counted runs and verdicts kept between comparisons: a program of its
// own in the test's folder whose counted program and verdict write a line
// to a file each time they run (beside the real ones, which they run). A
// second comparison of the same files with the same options runs neither,
// and shows the same counts, checks and verdicts; a changed program, a
// changed option, --no-cache and a corrupt or unreadable entry run them
// again, without a word of it.
TEST_F(CompareToolTest, KeepsCountedRunsAndVerdictsOfUnchangedPrograms) {
  const fs::path kept = dir() / "kept";
  const std::string name = "sortbench-insertion_sort";
  for (const char* folder : {"timing", "verdict"}) {
    fs::create_directories(kept / folder);
  }
  fs::create_symlink(kCompared / "timing" / name, kept / "timing" / name);
  const auto writeScript = [&](const fs::path& script, const fs::path& real,
                               const std::string& count,
                               const std::string& extra) {
    std::ofstream(script) << "#!/bin/sh\n"
                          << "case \"$1\" in --version) ;; *) echo run >> '"
                          << (dir() / count).string() << "' ;; esac\n"
                          << extra << "exec '" << real.string() << "' \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
  };
  const fs::path counted = kept / name;
  writeScript(counted, kCompared / name, "counted.runs", "");
  writeScript(kept / "verdict" / name, kCompared / "verdict" / name,
              "verdict.runs", "");
  const auto runsOf = [&](const std::string& count) {
    return sbtest::splitLines(sbtest::readFile(dir() / count)).size();
  };
  const fs::path cache = cacheHome() / "sortbench";
  // Outside the sandbox, where the body counts its runs in a file of the
  // test's.
  const std::vector<std::string> base{
      counted.string(), "--max-n", "64", "-r", "2", "--no-sandbox"};
  const auto compareWith = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return compareOnWorkClock(args, kSlowWork);
  };
  // What a comparison says beside its times: its counts, checks and
  // verdicts, in the table's columns before the time, and the datasheet
  // its verdict gave, in short (its table's counts of arrays follow the
  // verdict's seed).
  const auto untimed = [&name](const std::string& report) {
    std::string cells;
    for (const std::string& line : sbtest::splitLines(report)) {
      if (line.starts_with("- " + name + ": stable: ")) {
        cells += line + "\n";
      } else if (line.starts_with("| ") &&
                 line.find(" ok") != std::string::npos) {
        cells += line.substr(0, line.find(" ok") + 3) + "\n";
      }
    }
    return cells;
  };
  const auto corrupt = [&](const std::function<void(const fs::path&)>& how) {
    for (const auto& entry : fs::directory_iterator(cache)) how(entry.path());
  };

  const sbtest::RunResult first = compareWith({});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  ASSERT_EQ(runsOf("counted.runs"), 1u);
  ASSERT_EQ(runsOf("verdict.runs"), 1u);
  ASSERT_FALSE(untimed(first.out).empty()) << first.out;
  // Insertion sort keeps equal values in their order.
  EXPECT_NE(first.out.find("\n- " + name + ": stable: yes, in place: "),
            std::string::npos)
      << first.out;
  EXPECT_EQ(first.out.find("kept from an earlier"), std::string::npos);

  struct Case {
    const char* what;
    std::vector<std::string> more;  // options beside the base ones
    std::function<void()> before;   // what changes before it runs
    size_t countedRuns;             // counted runs after it, in all
    size_t verdictRuns;
  };
  const Case cases[] = {
      {"unchanged", {}, [] {}, 1, 1},
      {"unchanged again", {}, [] {}, 1, 1},
      {"a changed option", {"--time-limit", "100"}, [] {}, 2, 2},
      {"that option again", {"--time-limit", "100"}, [] {}, 2, 2},
      {"--no-cache", {"--no-cache"}, [] {}, 3, 3},
      {"a changed verdict",
       {},
       [&] {
         writeScript(kept / "verdict" / name, kCompared / "verdict" / name,
                     "verdict.runs", "# changed\n");
       },
       4,
       4},
      {"corrupt entries",
       {},
       [&] {
         corrupt([](const fs::path& entry) {
           std::string text = sbtest::readFile(entry);
           text[text.size() / 2] ^= 1;
           std::ofstream(entry) << text;
         });
       },
       5,
       5},
      {"truncated entries",
       {},
       [&] {
         corrupt([](const fs::path& entry) {
           const std::string text = sbtest::readFile(entry);
           std::ofstream(entry) << text.substr(0, text.size() - 2);
         });
       },
       6,
       6},
      {"kept again after them", {}, [] {}, 6, 6},
      {"entries that cannot be read",
       {},
       [&] {
         corrupt([](const fs::path& entry) {
           fs::remove(entry);
           fs::create_directory(entry);
         });
       },
       7,
       7},
      {"another cache folder",
       {"--cache", (dir() / "other cache").string()},
       [] {},
       8,
       8},
      {"that folder again",
       {"--cache", (dir() / "other cache").string()},
       [] {},
       8,
       8},
  };
  for (const Case& c : cases) {
    c.before();
    const sbtest::RunResult again = compareWith(c.more);
    ASSERT_EQ(again.exitStatus, 0) << c.what << ": " << again.err;
    EXPECT_EQ(runsOf("counted.runs"), c.countedRuns) << c.what;
    EXPECT_EQ(runsOf("verdict.runs"), c.verdictRuns) << c.what;
    EXPECT_EQ(untimed(again.out), untimed(first.out)) << c.what;
    // Said when nothing ran but the rounds.
    const size_t before = &c == cases ? 1 : (&c - 1)->countedRuns;
    EXPECT_EQ(again.out.find("2 counted runs and verdicts were kept from an "
                             "earlier one") != std::string::npos,
              c.countedRuns == before)
        << c.what << ": " << again.out;
    EXPECT_EQ(again.err.find("cache"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(fs::is_directory(dir() / "other cache"));
}

// Any name a file can have is a program's name: a line feed in it is
// shown as \n on every line that names it, and markup in it is escaped in
// the markdown as the page escapes it, never written raw.
TEST_F(CompareToolTest, TakesAnyFileNameAndShowsItOnOneLine) {
  struct Case {
    std::string name;
    std::string shown;  // in the markdown's header cells
    std::string onErrors;
    bool escapedOnErrors;
  };
  const Case cases[] = {
      {"heap\nsort", "heap\\nsort", "heap\\nsort", true},
      {"tab\tand\rreturn", "tab\\tand\\rreturn", "tab\\tand\\rreturn", true},
      {"<img onerror=alert(1)>", "&lt;img onerror=alert(1)&gt;",
       "<img onerror=alert(1)>", false},
      {"a|b & c", "a\\|b &amp; c", "a|b & c", false},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir() / "named";
    fs::remove_all(folder);
    for (const char* beside : {"timing", "verdict"}) {
      fs::create_directories(folder / beside);
      fs::create_symlink(kCompared / beside / "sortbench-insertion_sort",
                         folder / beside / c.name);
    }
    fs::create_symlink(kCompared / "sortbench-insertion_sort", folder / c.name);
    const sbtest::RunResult result =
        compareOnWorkClock({(folder / c.name).string(), "--max-n", "4", "-r",
                            "1", "--csv", "out.csv", "--no-cache"},
                           kSlowWork);
    ASSERT_EQ(result.exitStatus, 0) << c.shown << ": " << result.err;
    EXPECT_TRUE(hasLine(result.out, "| N | " + c.shown + " |"))
        << c.shown << ": " << result.out;
    EXPECT_EQ(result.out.find(c.name), std::string::npos) << c.shown;
    // Standard error is no markdown: there only control characters are
    // escaped.
    EXPECT_EQ(result.err.find(c.name) == std::string::npos, c.escapedOnErrors)
        << c.shown << ": " << result.err;
    EXPECT_TRUE(
        hasLine(result.err, "sortbench-compare: " + c.onErrors + ": verdict: "))
        << c.shown << ": " << result.err;
    // The CSV's rows: a header and one per size, the name on each.
    EXPECT_EQ(sbtest::splitLines(sbtest::readFile(dir() / "out.csv")).size(),
              3u)
        << c.shown;
  }
}

// Ctrl-C in the middle of a run: the run is stopped and every temporary
// file removed.
TEST_F(CompareToolTest, LeavesNoTemporaryFolderWhenInterrupted) {
  sbtest::RunOptions options;
  options.signal = SIGINT;
  options.signalAfterMilliseconds = 1500;
  const sbtest::RunResult result =
      compareTool({program("insertion_sort"), "-r", "1"}, options);
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.ends_with("sortbench-compare: interrupted\n"))
      << result.err;
  EXPECT_FALSE(temporaryFilesLeft());
}

// Ctrl-C once a round has ended: the report of the rounds that finished,
// marked, on standard output, and the same mark last on standard error;
// no other output, status 130, no temporary file left. However many
// rounds end before the signal lands, the mark names them.
TEST_F(CompareToolTest, ReportsTheFinishedRoundsWhenInterrupted) {
  sbtest::RunOptions options;
  options.signal = SIGINT;
  options.signalAfterError = "sortbench-compare: timing round 1 of 1000: ";
  const sbtest::RunResult result =
      compareTool({program("insertion_sort"), program("insertion_sort"),
                   "--sizes", "8,64", "-r", "1000", "--csv", "out.csv"},
                  options);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  std::smatch mark;
  ASSERT_TRUE(std::regex_search(
      result.out, mark,
      std::regex("^# sortbench-compare\n\n\\*\\*(interrupted after ([0-9]+) of "
                 "1000 rounds(, before the counted runs and the verdicts "
                 "ended)?)\\*\\*: the tables show those rounds alone; no "
                 "other output was written\\.\n\n## Summary\n")))
      << result.out;
  const int finished = std::stoi(mark[2].str());
  EXPECT_GE(finished, 1);
  EXPECT_EQ(mark[3].matched, finished == 1000) << mark[1];
  EXPECT_TRUE(
      result.err.ends_with("sortbench-compare: " + mark[1].str() + "\n"))
      << result.err;
  // The times of those rounds, a row per size.
  EXPECT_TRUE(hasLine(result.out, "## Times")) << result.out;
  for (const std::string row : {"| 8 | ", "| 64 | "}) {
    EXPECT_NE(result.out.find("\n" + row), std::string::npos) << row;
  }
  EXPECT_NE(result.out.find("runs took"), std::string::npos);
  // No check ran: the summary does not say that none failed.
  EXPECT_TRUE(hasLine(result.out,
                      "- no program was checked: no counted run and no "
                      "verdict ended"))
      << result.out;
  EXPECT_FALSE(hasLine(result.out, "- no program failed a check"));
  EXPECT_FALSE(fs::exists(dir() / "out.csv"));
  EXPECT_FALSE(temporaryFilesLeft());
}

}  // namespace
