/*
 * Prints a pass's values and statistics, with program::put() for fixed text and printf() for
 * numbers. The statistics come from the kernel's globals, so printStats() must run after the
 * mySort() it reports and before the next one.
 */
#include "reports.h"

#include <cinttypes>
#include <cstdio>

#include "program.h"
#include "sort_kernel.h"
#include "sweep_format.h"

void printValues(std::string_view msg, const int32_t* a, int32_t N) {
  program::put(stdout, msg);
  program::endLine(stdout);
  // With N of 0 or less, a is not read and the line stays empty.
  for (int32_t i = 0; i < N; ++i) {
    std::printf("%" PRId32, a[i]);
    program::put(stdout, sweep::kValueSeparator);
  }
  program::endLine(stdout);
}

void printStats(int32_t N) {
  using namespace sweep;
  using program::endLine;
  using program::put;
  put(stdout, kStatsTitle);
  endLine(stdout);
  put(stdout, kStatsRule);
  endLine(stdout);
  put(stdout, kSizeLabel);
  std::printf("%" PRId32, N);
  endLine(stdout);
  put(stdout, kSwapsLabel);
  std::printf("%" PRId64, swapCount);
  endLine(stdout);
  put(stdout, kComparesLabel);
  std::printf("%" PRId64, compareCount);
  endLine(stdout);
  // From here on every floating value on standard output is written in
  // fixed notation with kConsoleDecimals digits after the point.
  put(stdout, kTimeLabel);
  std::printf("%.*f", kConsoleDecimals, time_span);
  put(stdout, kTimeUnit);
  endLine(stdout);
  put(stdout, kLogLabel);
  std::printf("%.*f", kConsoleDecimals, logReference(N));
  put(stdout, kReferenceNote);
  endLine(stdout);
  put(stdout, kNLogNLabel);
  std::printf("%.*f", kConsoleDecimals, nLogNReference(N));
  put(stdout, kReferenceNote);
  endLine(stdout);
  put(stdout, kSquareLabel);
  // An integer, so it prints without the decimals of the two references above.
  std::printf("%" PRId64, squareReference(N));
  put(stdout, kReferenceNote);
  endLine(stdout);
  // The counted primitives only add, so without this, passes of 10 and 30 compares would show 10,
  // then 40. time_span needs no reset: mySort() overwrites it.
  compareCount = 0;
  swapCount = 0;
}
