// sortbench-growth: reads what a sortbench run wrote (data.csv, and the
// saved console report for the times), prints the growth class that fits
// each series best and draws a log-log chart of them.
//
//   sortbench-growth data.csv [console-report.txt] [-o growth.png]
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "chart.h"
#include "gnuplot.h"
#include "growth_fit.h"
#include "run_data.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;

using growth::kBadInput;
using growth::kFailed;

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
    "Both files are read strictly, as sortbench writes them; a run stopped\n"
    "early is read when it holds at least three whole sizes.\n"
    "Drawing needs gnuplot with the pngcairo terminal (Debian: "
    "gnuplot-nox).\n"
    "Exit status: 0; 1 when the chart or standard output could not be "
    "written;\n2 for bad usage or bad input; 130 when interrupted.\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n";

// Reports a usage error: what was wrong, the usage line, where to read more.
int usageError(const std::string& what) {
  std::cerr << "sortbench-growth: " << what << "\n"
            << kUsage << "\nTry 'sortbench-growth --help'\n";
  return kBadInput;
}

struct Arguments {
  std::vector<std::string> inputs;
  std::string output = "growth.png";
};

// Reads and joins the run's files; prints the problem and returns false.
bool readRun(const Arguments& args, growth::Run& run) {
  const growth::ReadOptions options;
  std::vector<std::string> contents(args.inputs.size());
  for (size_t i = 0; i < args.inputs.size(); ++i) {
    const std::string error =
        growth::readFileContent(args.inputs[i], contents[i]);
    if (!error.empty()) {
      std::cerr << "sortbench-growth: cannot read " << args.inputs[i] << ": "
                << error << "\n";
      return false;
    }
  }
  std::vector<growth::DataPass> data;
  std::string error =
      growth::readDataFile(contents[0], args.inputs[0], options, data);
  growth::ConsoleReport report;
  if (error.empty() && args.inputs.size() == 2) {
    error =
        growth::readConsoleReport(contents[1], args.inputs[1], options, report);
  }
  if (error.empty()) {
    error = growth::joinRun(
        data, args.inputs[0], args.inputs.size() == 2 ? &report : nullptr,
        args.inputs.size() == 2 ? args.inputs[1] : "", false, run);
  }
  if (!error.empty()) std::cerr << "sortbench-growth: " << error << "\n";
  return error.empty();
}

int run(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n" << kHelp;
      return growth::standardOutputWhole("sortbench-growth") ? 0 : kFailed;
    }
    if (arg == "--version") {
      std::cout << "sortbench-growth " << SORTBENCH_VERSION << "\n";
      return growth::standardOutputWhole("sortbench-growth") ? 0 : kFailed;
    }
    if (arg == "-o") {
      if (i + 1 == argc || argv[i + 1][0] == '\0') {
        return usageError("-o needs a file name");
      }
      args.output = argv[++i];
    } else if (arg.starts_with("-")) {
      return usageError("unknown option '" + arg + "'");
    } else if (args.inputs.size() == 2) {
      return usageError("unexpected argument '" + arg + "'");
    } else {
      args.inputs.push_back(arg);
    }
  }
  if (args.inputs.empty()) return usageError("no data file given");
  // The chart must never take the place of an input, by any path to it.
  for (const std::string& input : args.inputs) {
    std::error_code ec;
    if (fs::equivalent(args.output, input, ec)) {
      std::cerr << "sortbench-growth: the chart " << args.output
                << " would overwrite the input " << input << "\n";
      return kBadInput;
    }
  }
  if (const std::string problem = growth::targetProblem(args.output);
      !problem.empty()) {
    std::cerr << "sortbench-growth: the chart " << args.output << " " << problem
              << "\n";
    return kBadInput;
  }

  growth::Run run;
  if (!readRun(args, run)) return kBadInput;

  // What the tool says about the run comes before the fits.
  std::string notes;
  const std::string end = growth::describeEnd(run);
  const std::string failed = growth::describeFailedChecks(run);
  if (!end.empty()) notes += end + "\n";
  if (!failed.empty()) notes += failed + "\n";
  std::cout << notes << growth::fitLines(run);
  growth::flushStandardOutput();

  growth::catchInterrupts();
  const int drawn =
      growth::drawChartFor("sortbench-growth", growth::chartScript(run, failed),
                           growth::chartData(run), args.output);
  if (drawn != 0) {
    growth::standardOutputWhole("sortbench-growth");
    return drawn;
  }
  std::cout << "chart: " << args.output << "\n";
  return growth::standardOutputWhole("sortbench-growth") ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  return growth::runTool("sortbench-growth", run, argc, argv);
}
