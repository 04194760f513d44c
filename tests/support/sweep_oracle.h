// The expected output of a whole sweep, predicted by running the linked sort
// body directly on the data that the program generates.
//
// The oracle states the output formats itself, on purpose, apart from the
// program's shared format header: a wrong shared constant would make the
// program and the tools' readers agree with each other, and only an
// independent statement of the formats catches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sbtest {

// Exponents and listing threshold of the sweep, as the program fixes them.
constexpr int32_t kFirstPower = 1;
constexpr int32_t kLastPower = 20;
constexpr int64_t kListingLimit = 100;

// What one pass did when the test ran it itself.
struct PassOutcome {
  int32_t power = 0;
  int64_t N = 0;
  std::vector<int32_t> before;  // the generated values, kept for N < 100
  std::vector<int32_t> after;   // the values after mySort(), N < 100
  int64_t compares = 0;         // of this pass
  int64_t swaps = 0;            // of this pass
  int64_t copies = 0;           // since the start of the run
  bool sorted = false;          // non-decreasing after mySort()
  bool sumChanged = false;      // the 32-bit wrapped sum changed
};

// The pass's generated values. The program's rand() is never seeded, which
// the C standard defines to draw the same stream as srand(1): this replays
// that stream from the start and skips the earlier passes' draws.
std::vector<int32_t> generatedValues(int32_t power);

// Runs mySort() of the linked kernel on every pass's data, in sweep order,
// with the counters managed as the program manages them.
std::vector<PassOutcome> predictSweep();

// The exact content of data.csv for these outcomes.
std::string expectedDataFile(const std::vector<PassOutcome>& passes);

// The expected console lines of these passes, then "DONE" if done; each
// time line holds kAnyTimeLine.
std::vector<std::string> expectedConsole(const std::vector<PassOutcome>& passes,
                                         bool done = true);
inline const std::string kAnyTimeLine = "<Time Duration line>";

// Compares the console text with the expected lines: every line exactly,
// except that kAnyTimeLine matches "Time Duration " then a number with
// exactly ten decimals then " seconds.". Reports the first difference.
::testing::AssertionResult consoleMatches(
    const std::string& actual, const std::vector<std::string>& expected);

// The sizes named by the order messages and by the corruption messages of a
// console text.
std::vector<int64_t> sizesReportedUnsorted(const std::string& console);
std::vector<int64_t> sizesReportedCorrupted(const std::string& console);

// The counts that one statistics block of a console text shows.
struct StatsCounts {
  int64_t N = 0;
  int64_t swaps = 0;
  int64_t compares = 0;
};
std::vector<StatsCounts> parseStatsCounts(const std::string& console);

// The values of every "Sorted Values: " listing of a console text, in order.
std::vector<std::vector<int32_t>> parseSortedListings(
    const std::string& console);

}  // namespace sbtest
