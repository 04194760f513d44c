#include "reports.h"

#include <iomanip>
#include <iostream>

#include "sort_kernel.h"
#include "sweep_format.h"

void printValues(std::string_view msg, const int32_t* a, int32_t N) {
  std::cout << msg << std::endl;
  for (int32_t i = 0; i < N; ++i) std::cout << a[i] << sweep::kValueSeparator;
  std::cout << std::endl;
}

void printStats(int32_t N) {
  using namespace sweep;
  std::cout << kStatsTitle << std::endl;
  std::cout << kStatsRule << std::endl;
  std::cout << kSizeLabel << N << std::endl;
  std::cout << kSwapsLabel << swapCount << std::endl;
  std::cout << kComparesLabel << compareCount << std::endl;
  std::cout << kTimeLabel << std::fixed << std::setprecision(kConsoleDecimals)
            << time_span << kTimeUnit << std::endl;
  std::cout << kLogLabel << logReference(N) << kReferenceNote << std::endl;
  std::cout << kNLogNLabel << nLogNReference(N) << kReferenceNote << std::endl;
  std::cout << kSquareLabel << squareReference(N) << kReferenceNote
            << std::endl;
  compareCount = 0;
  swapCount = 0;
}
