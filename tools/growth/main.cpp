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
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg.starts_with("-") || inputs.size() == 2) {
      std::cerr << kUsage << "\n";
      return kBadInput;
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || output.empty()) {
    std::cerr << kUsage << "\n";
    return kBadInput;
  }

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
  return 0;
}
