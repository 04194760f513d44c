// sortbench: sweeps N over 2, 4, ..., 2^20, times mySort() on fresh
// pseudo-random data of each size, writes the counts and growth references to
// data.csv, prints a statistics block per size and checks every result.
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>

#include "reports.h"
#include "sort_kernel.h"
#include "sweep_data.h"

namespace {

// One pass for each N = 2^pwr with pwr from kFirstPower to kLastPower.
constexpr int32_t kFirstPower = 1;
constexpr int32_t kLastPower = 20;
// Passes with N below this list their values before and after the sort.
constexpr int64_t kListingLimit = 100;
// Created or truncated in the current working directory at every run.
constexpr const char* kDataFileName = "data.csv";

// The data file's header, then the text between N and the value of each of
// the seven rows that a pass appends, in their order.
constexpr const char* kDataHeader = "N, Category, Count";
constexpr const char* kComparesRow = ", compares, ";
constexpr const char* kSwapsRow = ", swaps, ";
constexpr const char* kCopiesRow = ", copies, ";
constexpr const char* kLogRow = ", (LOGARITHMIC), ";
constexpr const char* kLinearithmicRow = ", (LINEARITHMIC), ";
constexpr const char* kQuadraticRow = ", (QUADRATIC)________________________, ";
constexpr const char* kCubicRow = ", (CUBIC)________________________, ";

// Every report of a failed sort starts with this.
constexpr const char* kErrorPrefix = "****  ERROR: mySort() failed - ";

// Makes sure descriptors 0, 1 and 2 are open, so that the data file never
// takes the place of a closed standard stream. A closed one gets /dev/null
// opened read-only, on which writes still fail (EBADF) as on a closed
// descriptor, so a closed standard output is reported like any other.
void reserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor, which is fd itself here.
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDONLY);
  }
}

// Keeps in firstError the system's reason for the first failure of out; 0
// while out has not failed.
void noteFailure(const std::ostream& out, int& firstError) {
  if (firstError == 0 && out.fail()) firstError = errno != 0 ? errno : EIO;
}

// Writes one line to standard error about an output that was lost, if error
// says one was; returns whether it did.
bool reportLostOutput(const char* what, int error) {
  if (error == 0) return false;
  std::cerr << "sortbench: cannot write " << what << ": "
            << std::strerror(error) << std::endl;
  return true;
}

// Appends the seven data file rows of the pass of size N: the counters as
// they stand after its sort, then the growth references.
void writeDataRows(std::ostream& myFile, int64_t N) {
  const double logN = std::log2(static_cast<double>(N));
  myFile << N << kComparesRow << compareCount << std::endl;
  myFile << N << kSwapsRow << swapCount << std::endl;
  myFile << N << kCopiesRow << copyCount << std::endl;
  myFile << N << kLogRow << logN << std::endl;
  myFile << N << kLinearithmicRow << logN * static_cast<double>(N) << std::endl;
  myFile << N << kQuadraticRow << N * N << std::endl;
  myFile << N << kCubicRow << N * N * N << std::endl;
}

}  // namespace

int main() {
  reserveStandardDescriptors();
  int dataFileError = 0;
  int consoleError = 0;

  std::cout << "KV7:  mySort() \n";
  std::ofstream myFile(kDataFileName);
  myFile << kDataHeader << std::endl;
  noteFailure(myFile, dataFileError);

  for (int32_t pwr = kFirstPower; pwr <= kLastPower; ++pwr) {
    const auto N = static_cast<int64_t>(std::pow(2.0, pwr));
    const auto n = static_cast<int32_t>(N);  // at most 2^20: exact
    auto a = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(N));
    // Both sums wrap modulo 2^32; only the wrapped sums are compared.
    const uint32_t checkSumOrig = generateValues(a.get(), N);

    if (N < kListingLimit) printValues("Initial Values: ", a.get(), n);
    mySort(a.get(), n);
    if (N < kListingLimit) printValues("\nSorted Values: ", a.get(), n);

    writeDataRows(myFile, N);
    noteFailure(myFile, dataFileError);
    printStats(n);

    if (!isSortedAscending(a.get(), n)) {
      std::cout << kErrorPrefix << "the array of size " << N
                << " is not in ascending order *****" << std::endl
                << std::endl;
    }
    const uint32_t checkSumAfter = wrappedSum(a.get(), N);
    if (checkSumAfter != checkSumOrig) {
      std::cout << kErrorPrefix
                << "data in the array appears corrupted after the sort "
                << std::endl
                << std::endl;
    }
    noteFailure(std::cout, consoleError);
  }

  myFile.close();
  noteFailure(myFile, dataFileError);
  std::cout << "DONE" << std::endl;
  noteFailure(std::cout, consoleError);

  const bool lostData = reportLostOutput(kDataFileName, dataFileError);
  const bool lostConsole = reportLostOutput("standard output", consoleError);
  return lostData || lostConsole ? 1 : 0;
}
