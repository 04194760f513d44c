/*
 * Predicts the console text and data file of a sweep over arrays of 2 to 1048576 values, and
 * compares or parses real console text. predictSweep replays the passes through the linked sort,
 * and its outcomes feed expectedDataFile and expectedConsole; consoleMatches then checks actual
 * text against the expected lines. The parsers at the end need no prediction. The replay works on
 * global state, the rand() stream and the sort's counters, so the number and order of draws and
 * the points where counters are reset are part of the result.
 */
#include "sweep_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "run_program.h"
#include "sort_kernel.h"

namespace sbtest {

namespace {

int64_t sizeOf(int32_t power) { return int64_t{1} << power; }

// Takes exactly N draws from the global stream and maps each to 1..N, so values may repeat. The
// next call continues where this one stopped.
std::vector<int32_t> drawValues(int64_t N) {
  std::vector<int32_t> values;
  values.reserve(static_cast<size_t>(N));
  for (int64_t i = 0; i < N; ++i) {
    values.push_back(static_cast<int32_t>(std::rand() % N + 1));
  }
  return values;
}

// Unsigned addition wraps modulo 2^32 and ignores order, so sorting alone cannot change the sum.
// An equal sum does not prove equal contents: {1, 4} and {2, 3} both give 5.
uint32_t wrappedSum(const std::vector<int32_t>& values) {
  uint32_t sum = 0;
  for (const int32_t v : values) sum += static_cast<uint32_t>(v);
  return sum;
}

// The separator follows the last value too: {1, 2} gives "1, 2, ". parseSortedListings relies on
// that.
std::string listing(const std::vector<int32_t>& values) {
  std::string line;
  for (const int32_t v : values) line += std::to_string(v) + ", ";
  return line;
}

std::string exactDecimals(int64_t whole) {
  return std::to_string(whole) + ".0000000000";
}

// %g keeps six significant digits: 15 * 32768 gives "491520", but 20 * 1048576 = 20971520 gives
// "2.09715e+07".
std::string sixDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// These texts both build the expected messages and recognise them in real output, so a change here
// affects both.
const std::string kUnsortedPrefix =
    "****  ERROR: mySort() failed - the array of size ";
const std::string kUnsortedSuffix = " is not in ascending order *****";
const std::string kCorrupted =
    "****  ERROR: mySort() failed - data in the array appears corrupted "
    "after the sort ";

}  // namespace

std::vector<int32_t> generatedValues(int32_t power) {
  std::srand(1);
  // For power 3 this discards 2 + 4 = 6 draws; the next 8 are the result.
  for (int32_t p = kFirstPower; p < power; ++p) drawValues(sizeOf(p));
  return drawValues(sizeOf(power));
}

std::vector<PassOutcome> predictSweep() {
  std::srand(1);
  // The counters outlive a call, so without this reset a second prediction would start from the
  // counts of earlier sorts.
  compareCount = 0;
  swapCount = 0;
  copyCount = 0;
  std::vector<PassOutcome> passes;
  for (int32_t power = kFirstPower; power <= kLastPower; ++power) {
    PassOutcome pass;
    pass.power = power;
    pass.N = sizeOf(power);
    std::vector<int32_t> values = drawValues(pass.N);
    // Taken before the sort, which works in place and leaves no copy of the original order.
    const uint32_t sumBefore = wrappedSum(values);
    // The last size kept is 64; 128 is already over the limit.
    if (pass.N < kListingLimit) pass.before = values;
    mySort(values.data(), static_cast<int32_t>(pass.N));
    pass.compares = compareCount;
    pass.swaps = swapCount;
    pass.copies = copyCount;
    // copyCount is left running on purpose of the format: with 5 copies in one pass and 7 in the
    // next, the second outcome holds 12, while compares and swaps start again from 0.
    compareCount = 0;
    swapCount = 0;
    pass.sorted =
        isSortedAscending(values.data(), static_cast<int32_t>(pass.N));
    pass.sumChanged = wrappedSum(values) != sumBefore;
    if (pass.N < kListingLimit) pass.after = values;
    passes.push_back(std::move(pass));
  }
  return passes;
}

std::string expectedDataFile(const std::vector<PassOutcome>& passes) {
  std::string csv = "N, Category, Count\n";
  const std::string bars(24, '_');
  for (const PassOutcome& p : passes) {
    const std::string n = std::to_string(p.N);
    csv += n + ", compares, " + std::to_string(p.compares) + "\n";
    csv += n + ", swaps, " + std::to_string(p.swaps) + "\n";
    csv += n + ", copies, " + std::to_string(p.copies) + "\n";
    csv += n + ", (LOGARITHMIC), " + std::to_string(p.power) + "\n";
    // This row alone goes through %g; the other counts are written as whole integers.
    csv += n + ", (LINEARITHMIC), " +
           sixDigits(static_cast<double>(p.power * p.N)) + "\n";
    csv += n + ", (QUADRATIC)" + bars + ", " + std::to_string(p.N * p.N) + "\n";
    // The largest cube, for N = 2^20, is 2^60 and fits in int64_t. Raising the last power to 21
    // would give 2^63 and overflow.
    csv +=
        n + ", (CUBIC)" + bars + ", " + std::to_string(p.N * p.N * p.N) + "\n";
  }
  return csv;
}

std::vector<std::string> expectedConsole(const std::vector<PassOutcome>& passes,
                                         bool done) {
  // Each pass adds five listing lines if it is small enough, then ten lines of statistics, then an
  // empty line after each error message it earned. The order must be that of the console, since
  // consoleMatches compares by position.
  std::vector<std::string> lines{"KV7:  mySort() "};
  for (const PassOutcome& p : passes) {
    if (p.N < kListingLimit) {
      lines.insert(lines.end(), {"Initial Values: ", listing(p.before), "",
                                 "Sorted Values: ", listing(p.after)});
    }
    lines.insert(
        lines.end(),
        {"", "Print Stats", std::string(38, '-'),
         "For value N = " + std::to_string(p.N),
         "Total Swaps = " + std::to_string(p.swaps),
         "Total Compares = " + std::to_string(p.compares), kAnyTimeLine,
         "Log(n) = " + exactDecimals(p.power) + "(for reference)",
         "nLog(n) = " + exactDecimals(p.power * p.N) + "(for reference)",
         "N^2 = " + std::to_string(p.N * p.N) + "(for reference)"});
    if (!p.sorted) {
      lines.insert(
          lines.end(),
          {kUnsortedPrefix + std::to_string(p.N) + kUnsortedSuffix, ""});
    }
    if (p.sumChanged) lines.insert(lines.end(), {kCorrupted, ""});
  }
  if (done) lines.emplace_back("DONE");
  return lines;
}

::testing::AssertionResult consoleMatches(
    const std::string& actual, const std::vector<std::string>& expected) {
  static const std::regex kTimeLine(
      R"(Time Duration [0-9]+\.[0-9]{10} seconds\.)");
  // Checked on the raw text because splitLines returns the same lines with or without the final
  // line feed.
  if (actual.empty() || actual.back() != '\n') {
    return ::testing::AssertionFailure()
           << "the console output does not end with a line feed";
  }
  const std::vector<std::string> lines = splitLines(actual);
  // The common part is compared first, so a wrong line is reported by its number and text before
  // any difference in length.
  for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
    const bool same = expected[i] == kAnyTimeLine
                          ? std::regex_match(lines[i], kTimeLine)
                          : lines[i] == expected[i];
    if (!same) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " is \"" << lines[i] << "\", expected \""
             << expected[i] << "\"";
    }
  }
  if (lines.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << lines.size() << " lines, expected " << expected.size();
  }
  return ::testing::AssertionSuccess();
}

std::vector<int64_t> sizesReportedUnsorted(const std::string& console) {
  std::vector<int64_t> sizes;
  for (const std::string& line : splitLines(console)) {
    if (line.starts_with(kUnsortedPrefix) && line.ends_with(kUnsortedSuffix)) {
      // stoll stops at the first character that is not a digit, so the suffix need not be cut off.
      sizes.push_back(std::stoll(line.substr(kUnsortedPrefix.size())));
    }
  }
  return sizes;
}

std::vector<int64_t> sizesReportedCorrupted(const std::string& console) {
  // The corruption message does not name its size: it follows the
  // statistics block of the pass, whose "For value N = " line does.
  std::vector<int64_t> sizes;
  int64_t current = 0;
  for (const std::string& line : splitLines(console)) {
    // The prefix is 14 characters long. The size is remembered until the next block replaces it.
    if (line.starts_with("For value N = "))
      current = std::stoll(line.substr(14));
    if (line == kCorrupted) sizes.push_back(current);
  }
  return sizes;
}

std::vector<StatsCounts> parseStatsCounts(const std::string& console) {
  const std::string kN = "For value N = ";
  const std::string kSwaps = "Total Swaps = ";
  const std::string kCompares = "Total Compares = ";
  std::vector<StatsCounts> blocks;
  for (const std::string& line : splitLines(console)) {
    if (line.starts_with(kN)) {
      // -1 marks a count whose line has not been seen; count lines before the first block are
      // ignored.
      blocks.push_back({std::stoll(line.substr(kN.size())), -1, -1});
    } else if (!blocks.empty() && line.starts_with(kSwaps)) {
      blocks.back().swaps = std::stoll(line.substr(kSwaps.size()));
    } else if (!blocks.empty() && line.starts_with(kCompares)) {
      blocks.back().compares = std::stoll(line.substr(kCompares.size()));
    }
  }
  return blocks;
}

std::vector<std::vector<int32_t>> parseSortedListings(
    const std::string& console) {
  std::vector<std::vector<int32_t>> listings;
  const std::vector<std::string> lines = splitLines(console);
  // The bound keeps lines[i + 1] valid; a heading on the last line yields no listing.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != "Sorted Values: ") continue;
    std::vector<int32_t> values;
    const std::string& line = lines[i + 1];
    for (size_t at = 0; at < line.size();) {
      // In "1, 2, " the separators are found at 1 and 4, and at moves from 0 to 3 to 6, the end.
      // Text after the last separator is dropped.
      const size_t comma = line.find(", ", at);
      if (comma == std::string::npos) break;
      values.push_back(std::stoi(line.substr(at, comma - at)));
      at = comma + 2;
    }
    listings.push_back(std::move(values));
  }
  return listings;
}

}  // namespace sbtest
