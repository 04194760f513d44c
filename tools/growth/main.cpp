// sortbench-growth: reads what a sortbench run wrote (data.csv, and the
// saved console report for the times), prints the growth class that fits
// each series best and draws a log-log chart of them.
//
//   sortbench-growth data.csv [console-report.txt] [-o growth.png]
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "chart.h"
#include "growth_fit.h"
#include "run_data.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kChartFailed = 1;
// Times below this are clock noise and stay out of the fit.
constexpr double kMinFittedSeconds = 1e-6;
constexpr const char* kUsage =
    "usage: sortbench-growth data.csv [console-report.txt] [-o growth.png]";
constexpr const char* kHelp =
    "Reads what a sortbench run wrote, prints the growth class that fits each\n"
    "counted series (and the time, given the console report) best, and "
    "draws\na log-log chart of them.\n\n"
    "  data.csv             the data file of the run\n"
    "  console-report.txt   its saved standard output (gives the times)\n"
    "  -o growth.png        where to write the chart (default growth.png)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n\n"
    "Drawing needs gnuplot with the pngcairo terminal (Debian: "
    "gnuplot-nox).\n"
    "Exit status: 0; 1 when the chart or standard output could not be "
    "written;\n2 for bad usage or bad input.\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n";

// Reports a usage error: what was wrong, the usage line, where to read more.
int usageError(const std::string& what) {
  std::cerr << "sortbench-growth: " << what << "\n"
            << kUsage << "\nTry 'sortbench-growth --help'\n";
  return kBadInput;
}

// Flushes standard output; reports and returns false when it failed.
bool flushStandardOutput() {
  std::cout.flush();
  if (!std::cout.fail()) return true;
  std::cerr << "sortbench-growth: cannot write standard output: "
            << std::strerror(errno) << "\n";
  return false;
}

// Opens and reads one input file with read; prints the problem and returns
// false when the file cannot be read or is not as expected.
template <typename Read>
bool readInput(const std::string& path, growth::RunData& run, Read read) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "sortbench-growth: cannot open " << path << ": "
              << std::strerror(errno) << "\n";
    return false;
  }
  const std::string error = read(in, path, run);
  if (!error.empty()) std::cerr << "sortbench-growth: " << error << "\n";
  return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output = "growth.png";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n" << kHelp;
      return flushStandardOutput() ? 0 : kChartFailed;
    }
    if (arg == "--version") {
      std::cout << "sortbench-growth " << SORTBENCH_VERSION << "\n";
      return flushStandardOutput() ? 0 : kChartFailed;
    }
    if (arg == "-o") {
      if (i + 1 == argc) return usageError("-o needs a file name");
      output = argv[++i];
      if (output.empty()) return usageError("-o needs a file name");
    } else if (arg.starts_with("-")) {
      return usageError("unknown option '" + arg + "'");
    } else if (inputs.size() == 2) {
      return usageError("unexpected argument '" + arg + "'");
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty()) return usageError("no data file given");

  growth::RunData run;
  if (!readInput(inputs[0], run, growth::readDataFile)) return kBadInput;
  if (inputs.size() == 2 &&
      !readInput(inputs[1], run, growth::readConsoleTimes)) {
    return kBadInput;
  }

  constexpr const char* kNoCalls =
      "all zero: the sort body made no counted calls";
  const growth::PerPass copies = growth::copiesPerPass(run);
  std::cout << growth::describeSeries("compares", run.N, run.compares, 0,
                                      kNoCalls)
            << "\n"
            << growth::describeSeries("swaps", run.N, run.swaps, 0, kNoCalls)
            << "\n"
            << growth::describeSeries("copies", run.N, copies, 0, kNoCalls)
            << "\n";
  if (run.seconds) {
    std::cout << growth::describeSeries(
                     "time", run.N, *run.seconds, kMinFittedSeconds,
                     "all under a microsecond: clock noise, not fitted")
              << "\n";
  }

  const std::string error = growth::drawChart(run, output);
  if (!error.empty()) {
    std::cerr << "sortbench-growth: no chart drawn: " << error << "\n";
    return kChartFailed;
  }
  std::cout << "chart: " << output << "\n";
  return flushStandardOutput() ? 0 : kChartFailed;
}
