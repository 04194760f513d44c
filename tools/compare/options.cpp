#include "options.h"

#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "files.h"
#include "gnuplot.h"
#include "process.h"
#include "tool.h"

namespace compare {

namespace {

namespace fs = std::filesystem;

const cli::Synopsis kSynopsis{
    kTool,
    "PROGRAM... [-r RUNS] [--time-limit SECONDS] [--csv FILE] [-o "
    "CHART.png]"};
constexpr cli::Option kOptions[] = {
    {"runs", 'r', "RUNS", "timing runs per program (default 10)"},
    {"time-limit", 0, "SECONDS",
     "stop a run after this long; the sizes it did\nnot reach say so"},
    {"csv", 0, "FILE", "also write one CSV row per program and size"},
    {"output", 'o', "CHART.png",
     "also draw a chart (needs gnuplot, Debian\ngnuplot-nox)"},
    cli::kHelp,
    cli::kVersion,
};
const tools::Help kHelp{
    kSynopsis,
    "Compares sortbench programs (built with SORT_BODIES, for example\n"
    "build/sortbench-heap_sort) side by side. Each program's uncounted "
    "timing\ntwin runs RUNS times and the counted program twice, each run in "
    "a private\ntemporary folder, in interleaved rounds whose order rotates. "
    "Per size it\nshows the counts, the checks and the verdict, the median, "
    "fastest and\nslowest time of the twin, the counted program's median "
    "time, and the\nratio of the medians to the first program, or ~ where a "
    "two-sided\nMann-Whitney U test finds no significant difference (p >= "
    "0.05).",
    kOptions,
    "A program's timing twin is timing/<name> beside it (in a build folder)\n"
    "or ../libexec/sortbench/timing/<name> (installed); its verdict, where\n"
    "there is one, is verdict/<name> in the same places.\n"
    "Exit status: 0; 1 when an output could not be written; 2 for bad usage\n"
    "or a program that is not a sortbench program; 130 when interrupted.\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n"};

// The longest -r.
constexpr long kMostRuns = 1000;

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  const auto parsed =
      tools::readCommandLine(argc, argv, kHelp, SORTBENCH_VERSION);
  if (!parsed) return parsed.error();
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    if (option->letter == 'r') {
      const std::optional<long> runs =
          tools::wholeNumber("-r", value, 1, kMostRuns, error);
      if (runs) options.runs = static_cast<int>(*runs);
    } else if (option->name == "time-limit") {
      const std::optional<double> limit =
          tools::seconds("--time-limit", value, error);
      if (limit) options.timeLimit = *limit;
    } else if (option->name == "csv") {
      options.csv = value;
    } else if (option->letter == 'o') {
      options.chart = value;
    }
    if (!error.empty()) return cli::usageError(kSynopsis, error);
  }
  options.programs = parsed->operands;
  if (options.programs.empty()) {
    return cli::usageError(kSynopsis, "no program given");
  }
  if (!options.csv.empty() && !options.chart.empty() &&
      tools::samePlace(options.csv, options.chart)) {
    return cli::usageError(kSynopsis, "--csv and -o name the same file");
  }
  // What would make an output fail is found now, not after the runs.
  for (const std::string* output : {&options.csv, &options.chart}) {
    if (output->empty()) continue;
    std::string problem = tools::targetProblem(*output);
    const fs::path folder = fs::path(*output).parent_path();
    std::error_code ec;
    if (problem.empty() && !folder.empty() && !fs::is_directory(folder, ec)) {
      problem = "cannot be written: its folder " + folder.string() +
                " does not exist";
    }
    if (!problem.empty()) {
      std::cerr << kTool << ": " << *output << " " << problem << "\n";
      return tools::kBadUsage;
    }
  }
  if (!options.chart.empty() && tools::findProgram("gnuplot").empty()) {
    std::cerr << kTool << ": no chart can be drawn: " << tools::kNoGnuplot
              << "\n";
    return tools::kFailed;
  }
  return std::nullopt;
}

}  // namespace compare
