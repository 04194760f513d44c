// sortbench: sweeps N over 2, 4, ..., 2^20, times mySort() on fresh
// pseudo-random data of each size, writes the counts and growth references to
// data.csv, prints a statistics block per size and checks every result.
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.h"
#include "program_identity.h"
#include "protocol.h"
#include "reports.h"
#include "sort_kernel.h"
#include "sweep_data.h"
#include "sweep_format.h"

namespace {

// Exit statuses besides 0.
constexpr int kLostOutput = 1;

// What answerArguments() returns when the command line asks for the sweep
// (it held only "--").
constexpr int kNoSweep = -1;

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
// while out has not failed. Called right after every write sequence to out,
// before anything else can overwrite errno.
void noteFailure(const std::ostream& out, int& firstError) {
  if (firstError == 0 && out.fail()) firstError = errno != 0 ? errno : EIO;
}

// Writes one line to standard error about an output that was lost, if error
// says one was; returns whether it did.
bool reportLostOutput(const char* what, int error) {
  if (error == 0) return false;
  std::cerr << kProgramName << ": cannot write " << what << ": "
            << std::strerror(error) << std::endl;
  return true;
}

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{kProgramName, "[--help | --version]"};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {cli::kHelp, cli::kVersion};

// Answers the command line of a run that was given arguments: --help and
// --version print to standard output, anything else is a usage error. Never
// touches the data file. Returns the exit status.
int answerArguments(int argc, char** argv) {
  cli::Parsed parsed;
  std::string error = cli::parse(argc, argv, kOptions, parsed);
  if (error.empty() && !parsed.operands.empty()) {
    error = cli::unexpectedArgument(parsed.operands[0]);
  }
  if (!error.empty()) return cli::usageError(synopsis(), error);
  if (parsed.options.empty()) return kNoSweep;
  if (parsed.has(cli::kHelp.name)) {
    std::cout
        << cli::usageLine(synopsis())
        << "\nBenchmarks and validates the in-place sort of 32-bit integers "
           "built into\nthis program (sort body: "
        << kSortBodyName
        << ").\n\n"
           "Run without arguments, it sorts fresh pseudo-random arrays of "
           "N = 2, 4, ...,\n1048576 values, times each sort, prints a "
           "statistics block per size on\nstandard output and writes the "
           "counts and growth references to data.csv\nin the current folder "
           "(created, or truncated if it exists). A sort that\nleaves an "
           "array out of order or with other values is reported there too.\n"
           "\nTo time your own sort, write a C++ file that defines\n"
           "  void sortBody(int32_t* a, int32_t N)\n"
           "through the counted primitives myCompare(), arrSwap() and "
           "myCopy(), and build\nwith cmake -DSORT_BODY=<that file>.\n\n"
           "Options:\n"
        << cli::optionsHelp(kOptions)
        << "\nExit status: 0 after a complete run, also when the sort failed "
           "its checks;\n1 when data.csv or standard output could not be "
           "written, or memory for an\narray ran out; 2 for a bad argument.\n"
           "\nMore: README.md in the source tree, installed in "
           "share/doc/sortbench.\n";
  } else {
    std::cout << protocol::versionText(kProgramName, kVersion, kSortBodyName,
                                       kTimingTwin);
  }
  std::cout.flush();
  int consoleError = 0;
  noteFailure(std::cout, consoleError);
  return reportLostOutput("standard output", consoleError) ? kLostOutput : 0;
}

// Appends the seven data file rows of the pass of size N: the counters as
// they stand after its sort, then the growth references.
void writeDataRows(std::ostream& myFile, int64_t N) {
  using namespace sweep;
  const auto literal = [](Row row) { return kRowLiterals[row]; };
  myFile << N << literal(kComparesRow) << compareCount << std::endl;
  myFile << N << literal(kSwapsRow) << swapCount << std::endl;
  myFile << N << literal(kCopiesRow) << copyCount << std::endl;
  myFile << N << literal(kLogRow) << logReference(N) << std::endl;
  myFile << N << literal(kLinearithmicRow) << nLogNReference(N) << std::endl;
  myFile << N << literal(kQuadraticRow) << squareReference(N) << std::endl;
  myFile << N << literal(kCubicRow) << cubeReference(N) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  reserveStandardDescriptors();
  // A reader that closes the pipe, or a file size limit, must not kill the
  // run: the write fails instead (EPIPE, EFBIG) and is reported like any
  // other lost output.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc > 1) {
    if (const int status = answerArguments(argc, argv); status != kNoSweep) {
      return status;
    }
  }

  int dataFileError = 0;
  int consoleError = 0;
  bool outOfMemory = false;

  using namespace sweep;
  std::cout << kBanner << '\n';
  std::ofstream myFile(kDataFileName);
  myFile << kDataHeader << std::endl;
  noteFailure(myFile, dataFileError);

  for (int32_t pwr = kFirstPower; pwr <= kLastPower; ++pwr) {
    const auto N = static_cast<int64_t>(std::pow(2.0, pwr));
    const auto n = static_cast<int32_t>(N);  // at most 2^20: exact
    // malloc() rather than new: when memory runs out it returns null
    // without throwing, which itself may need memory.
    auto* const a = static_cast<int32_t*>(
        std::malloc(static_cast<size_t>(N) * sizeof(int32_t)));
    if (a == nullptr) {
      // Every later pass is larger: the run stops here, and the data file
      // keeps the whole rows of the passes before.
      std::cerr << kProgramName
                << ": cannot allocate the work array of N = " << N << " ("
                << N * int64_t{sizeof(int32_t)} << " bytes)" << std::endl;
      outOfMemory = true;
      break;
    }
    // Both sums wrap modulo 2^32; only the wrapped sums are compared.
    const uint32_t checkSumOrig = generateValues(a, N);

    if (N < kListingLimit) printValues(kInitialCaption, a, n);
    noteFailure(std::cout, consoleError);
    mySort(a, n);
    if (N < kListingLimit) printValues(kSortedCaption, a, n);
    noteFailure(std::cout, consoleError);

    // The rows hold this pass's counters: they are written before
    // printStats() clears compareCount and swapCount.
    writeDataRows(myFile, N);
    noteFailure(myFile, dataFileError);
    printStats(n);
    noteFailure(std::cout, consoleError);

    if (!isSortedAscending(a, n)) {
      std::cout << kErrorPrefix << kUnsortedStart << N << kUnsortedEnd
                << std::endl
                << std::endl;
    }
    const uint32_t checkSumAfter = wrappedSum(a, N);
    if (checkSumAfter != checkSumOrig) {
      std::cout << kErrorPrefix << kCorrupted << std::endl << std::endl;
    }
    noteFailure(std::cout, consoleError);
    std::free(a);
  }

  myFile.close();
  noteFailure(myFile, dataFileError);
  if (!outOfMemory) {
    std::cout << kDone << std::endl;
    noteFailure(std::cout, consoleError);
  }

  const bool lostData = reportLostOutput(kDataFileName, dataFileError);
  const bool lostConsole = reportLostOutput("standard output", consoleError);
  return lostData || lostConsole || outOfMemory ? kLostOutput : 0;
}
