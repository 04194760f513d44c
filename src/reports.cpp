#include "reports.h"

#include <cmath>
#include <iomanip>
#include <iostream>

#include "sort_kernel.h"

namespace {

// Digits after the decimal point of every floating value on the console.
constexpr int kConsoleDecimals = 10;

}  // namespace

void printValues(std::string_view msg, const int32_t* a, int32_t N) {
  std::cout << msg << std::endl;
  for (int32_t i = 0; i < N; ++i) std::cout << a[i] << ", ";
  std::cout << std::endl;
}

void printStats(int32_t N) {
  const double logN = std::log2(static_cast<double>(N));
  std::cout << "\nPrint Stats" << std::endl;
  std::cout << "--------------------------------------" << std::endl;
  std::cout << "For value N = " << N << std::endl;
  std::cout << "Total Swaps = " << swapCount << std::endl;
  std::cout << "Total Compares = " << compareCount << std::endl;
  std::cout << "Time Duration " << std::fixed
            << std::setprecision(kConsoleDecimals) << time_span << " seconds."
            << std::endl;
  std::cout << "Log(n) = " << logN << "(for reference)" << std::endl;
  std::cout << "nLog(n) = " << logN * static_cast<double>(N)
            << "(for reference)" << std::endl;
  std::cout << "N^2 = " << static_cast<int64_t>(N) * N << "(for reference)"
            << std::endl;
  compareCount = 0;
  swapCount = 0;
}
