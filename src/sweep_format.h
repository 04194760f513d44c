// What a sweep writes, stated once: its sizes, the data file's name, header
// and rows, and the texts of the console report. The driver and the reports
// write with these; the run readers of the tools read with them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sweep {

// One pass for each N = 2^pwr with pwr from kFirstPower to kLastPower.
inline constexpr int32_t kFirstPower = 1;
inline constexpr int32_t kLastPower = 20;
inline constexpr int kPasses = kLastPower - kFirstPower + 1;

// The size of pass k, counted from 0.
constexpr int64_t sizeOfPass(int k) { return int64_t{1} << (kFirstPower + k); }

// The sizes of the sweep, in order.
inline std::vector<int64_t> sweepSizes() {
  std::vector<int64_t> sizes;
  for (int k = 0; k < kPasses; ++k) sizes.push_back(sizeOfPass(k));
  return sizes;
}

// The largest size a run of sizes of its own takes (sortbench --sizes):
// the largest N whose N^3 reference is an exact 64-bit product.
inline constexpr int64_t kLargestSize = (int64_t{1} << 21) - 1;

// Passes with N below this list their values before and after the sort.
inline constexpr int64_t kListingLimit = 100;

// The data file: created or truncated in the current working directory at
// every run, its header, then seven rows per pass. Each row is N, the row's
// literal, then the value.
inline constexpr const char* kDataFileName = "data.csv";
inline constexpr std::string_view kDataHeader = "N, Category, Count";
inline constexpr int kRowsPerPass = 7;
enum Row {
  kComparesRow,
  kSwapsRow,
  kCopiesRow,
  kLogRow,
  kLinearithmicRow,
  kQuadraticRow,
  kCubicRow
};
inline constexpr std::array<std::string_view, kRowsPerPass> kRowLiterals{
    ", compares, ",
    ", swaps, ",
    ", copies, ",
    ", (LOGARITHMIC), ",
    ", (LINEARITHMIC), ",
    ", (QUADRATIC)________________________, ",
    ", (CUBIC)________________________, "};

// The category of a row: its literal without the separators around it.
constexpr std::string_view rowCategory(int row) {
  const std::string_view literal = kRowLiterals[static_cast<size_t>(row)];
  return literal.substr(2, literal.size() - 4);
}

// The growth references of a pass of size N, as both outputs compute them:
// log2 N and N log2 N in double precision (written in the stream's format),
// N^2 and N^3 as exact 64-bit products.
inline double logReference(int64_t N) {
  return std::log2(static_cast<double>(N));
}
inline double nLogNReference(int64_t N) {
  // N log N tends to 0 with N: an empty array's reference is 0.
  return N == 0 ? 0.0 : logReference(N) * static_cast<double>(N);
}
constexpr int64_t squareReference(int64_t N) { return N * N; }
constexpr int64_t cubeReference(int64_t N) { return N * N * N; }

// The console report. Captions and the first line of the statistics block
// begin with a line feed of their own, which leaves an empty line before
// them; every floating value is written in fixed notation with
// kConsoleDecimals digits after the point.
inline constexpr std::string_view kBanner = "KV7:  mySort() ";
inline constexpr std::string_view kInitialCaption = "Initial Values: ";
inline constexpr std::string_view kSortedCaption = "\nSorted Values: ";
inline constexpr std::string_view kValueSeparator = ", ";
inline constexpr std::string_view kStatsTitle = "\nPrint Stats";
inline constexpr std::string_view kStatsRule =
    "--------------------------------------";
inline constexpr std::string_view kSizeLabel = "For value N = ";
inline constexpr std::string_view kSwapsLabel = "Total Swaps = ";
inline constexpr std::string_view kComparesLabel = "Total Compares = ";
inline constexpr std::string_view kTimeLabel = "Time Duration ";
inline constexpr std::string_view kTimeUnit = " seconds.";
inline constexpr std::string_view kLogLabel = "Log(n) = ";
inline constexpr std::string_view kNLogNLabel = "nLog(n) = ";
inline constexpr std::string_view kSquareLabel = "N^2 = ";
inline constexpr std::string_view kReferenceNote = "(for reference)";
inline constexpr int kConsoleDecimals = 10;

// A run on a named input other than the sweep's own random data (sortbench
// --input) says which: this, then the input's name, on the line after the
// banner and on the line after the data file's header. A run on the
// sweep's own data writes neither line.
inline constexpr std::string_view kInputLine = "# input: ";

// A run on sizes of its own instead of the powers of two (sortbench
// --sizes 500,1000,3000) says which, likewise: this, then the sizes in
// ascending order, separated by ", ", on the line after the banner (and
// after the input's line) and after the data file's header (and the
// input's). A run of the sweep's own sizes writes neither line.
inline constexpr std::string_view kSizesLine = "# sizes: ";
inline constexpr std::string_view kSizesSeparator = ", ";

// The two messages of a sort that failed its checks, and the run's last
// line. The order message is the prefix, then "the array of size ", N and
// its end.
inline constexpr std::string_view kErrorPrefix =
    "****  ERROR: mySort() failed - ";
inline constexpr std::string_view kUnsortedStart = "the array of size ";
inline constexpr std::string_view kUnsortedEnd =
    " is not in ascending order *****";
inline constexpr std::string_view kCorrupted =
    "data in the array appears corrupted after the sort ";
inline constexpr std::string_view kDone = "DONE";

}  // namespace sweep
