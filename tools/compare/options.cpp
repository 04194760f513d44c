/*
 * Turns argv into an Options and refuses, before a long run starts, much of what would make one
 * fail at its end. parseOptions goes through the options in the order given and stores each value.
 * Then it settles what depends on several of them together: the cache folder, the sizes, and
 * outputs that would replace each other. Last it looks for gnuplot and valgrind where they are
 * needed, and warns of too few rounds. When -r is not given, options.runs stays 0, and fewestRuns
 * and mostRuns give the range from which the rounds are to be chosen.
 */
#include "options.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "analysis.h"
#include "cache.h"
#include "command_line.h"
#include "files.h"
#include "gnuplot.h"
#include "inputs.h"
#include "process.h"
#include "size_options.h"
#include "sweep_format.h"
#include "tool.h"

namespace compare {

namespace {

namespace fs = std::filesystem;

// Goes with every usage error below, and heads the help.
const cli::Synopsis kSynopsis{kTool, "PROGRAM... [OPTION]..."};
// An entry is the long name, the letter (0 for none), the name of the value ("" for a flag) and
// the help text. parseOptions picks its branch by this letter or name, so a new entry needs a
// branch there too, or it has no effect. The figures in the texts are written out by hand: 30 and
// 0.01 repeat the defaults in Options, 24 s is kRoundsSeconds, 6 is kMostSpareRounds and 1048576
// is kLargestExplained (2^20). A change of one of these needs a change of its text.
constexpr cli::Option kOptions[] = {
    {"runs", 'r', "RUNS",
     "rounds of timing processes of each twin\n(default: as many as fit in "
     "about 24 s, from\nthe fewest the pooled tests need to 6 more\nthan "
     "the table's tests need)"},
    {"samples", 's', "SAMPLES",
     "samples of each size in each process, at\nthe most (default 30)"},
    {"size-time", 0, "SECONDS",
     "enough samples of a size once they took this\nlong (default 0.01)"},
    {"sizes", 0, "LIST",
     "compare at these sizes (500,1000,3000) instead\nof 2, 4, ..., 1048576"},
    {"min-n", 0, "N", "compare at no size below N"},
    {"max-n", 0, "N", "compare at no size above N"},
    {"inputs", 0, "LIST",
     "compare on these inputs, named with commas\n(sorted,reversed), or "
     "all; default random\n(sortbench --inputs lists them)"},
    {"instructions", 0, "",
     "also count the instructions per sort under\nvalgrind's cachegrind "
     "(Debian valgrind)"},
    {"explain", 0, "",
     "also say why one sort is faster: per element,\ninstructions, branches, "
     "mispredicted branches,\nfirst-level data and last-level misses, "
     "under\ncachegrind's cache and branch simulation (with\n"
     "--instructions' runs, up to N = 1048576)"},
    {"time-limit", 0, "SECONDS",
     "stop a run after this long; the sizes it did\nnot reach say so"},
    {"csv", 0, "FILE", "also write one CSV row per program and size"},
    {"json", 0, "FILE",
     "also write the results in Google Benchmark's\nJSON format (for its "
     "compare.py)"},
    {"html", 0, "FILE",
     "also write one HTML page: the report, the\nchart, and each sort played "
     "at N = 32"},
    {"output", 'o', "CHART",
     "also draw a chart, CHART.png or CHART.svg\n(needs gnuplot, Debian "
     "gnuplot-nox)"},
    {"cache", 0, "FOLDER",
     "keep the counted runs and verdicts in FOLDER\n(default "
     "$XDG_CACHE_HOME/sortbench or\n~/.cache/sortbench)"},
    {"no-cache", 0, "", "run every counted run and verdict, and keep\nnone"},
    {"no-sandbox", 0, "",
     "run the bodies outside their sandbox\n(bubblewrap), where they can "
     "reach the\ncomparison's files and processes"},
    cli::kHelp,
    cli::kVersion,
};
const tools::Help kHelp{
    kSynopsis,
    "Compares sortbench programs (built with SORT_BODIES, for example\n"
    "build/sortbench-heap_sort) side by side. Each program's uncounted timing "
    "twin\nmeasures every size in RUNS rounds: each round runs, size by size, "
    "one process\nper program in an order that rotates, which warms up and "
    "times batches of\nsorts of fresh inputs in several samples. The counted "
    "program and the verdict\nrun once, side by side. Per size it shows the "
    "counts, the checks and the\nverdict, the median time per sort with its "
    "95% interval (marked unstable where\nthe samples spread more than 5% "
    "within the processes, two states where the\nprocesses fall into two "
    "groups), and the ratio to the first program with its\n95% interval "
    "from the paired rounds, marked ~ where a signed-rank test,\ncorrected "
    "(Holm) for every test of the table, finds no significant difference;\n"
    "a summary of them comes first. It opens with each program against the\n"
    "first pooled over the sizes from 64 up: the geometric mean of the "
    "ratios,\n"
    "its bootstrap interval over the rounds and one test per pair (Holm over\n"
    "the pairs). The counted runs and verdicts of unchanged programs are kept\n"
    "from one comparison to the next.",
    kOptions,
    "A program's timing twin is timing/<name> beside it (in a build folder)\n"
    "or ../libexec/sortbench/timing/<name> (installed); its verdict, where\n"
    "there is one, is verdict/<name> in the same places.\n"
    "Exit status: 0; 1 when an output could not be written; 2 for bad usage\n"
    "or a program that is not a sortbench program; 130 when interrupted\n"
    "(after the report of the timing rounds that had finished, if any).\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n"};

// The most -r and -s take.
constexpr long kMostRuns = 1000;
constexpr long kMostSamples = 100000;

// Rounds beyond the fewest that can give a significant test, at the most:
// each lets the test stand a round that points the other way.
constexpr int kMostSpareRounds = 6;

}  // namespace

// Fills options as it reads, so after a returned status they may be half filled and are not to be
// used. Only an empty result means that they are complete.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  const auto parsed =
      tools::readCommandLine(argc, argv, kHelp, program::kVersion);
  if (!parsed) return parsed.error();
  tools::SizeChoice sizeChoice;
  std::string cacheFolder;
  bool noCache = false;
  // A value that cannot be read leaves its reason in error and its field of options as it was. One
  // test at the end of the loop body then reports it, whichever branch it came from.
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    // Here option is the entry of kOptions, not the text typed, so -r and --runs both arrive at
    // this branch.
    if (option->letter == 'r') {
      // At least 1, because 0 in options.runs means that the rounds are chosen later. At most
      // kMostRuns, which also keeps the cast to int exact.
      const std::optional<long> runs =
          tools::wholeNumber("-r", value, 1, kMostRuns, error);
      if (runs) options.runs = static_cast<int>(*runs);
    } else if (option->letter == 's') {
      const std::optional<long> samples =
          tools::wholeNumber("-s", value, 2, kMostSamples, error);
      if (samples) options.samples = static_cast<int>(*samples);
    } else if (option->name == "size-time") {
      const std::optional<double> seconds =
          tools::seconds("--size-time", value, error);
      if (seconds) options.sizeSeconds = *seconds;
    } else if (option->name == "instructions") {
      options.instructions = true;
    } else if (option->name == "explain") {
      // Sets both flags, so that the search for valgrind below, which asks only for instructions,
      // covers --explain as well.
      options.instructions = true;
      options.explain = true;
    } else if (option->name == "inputs") {
      // Drops the default "random", and the names of an earlier --inputs too: the last --inputs
      // counts alone.
      options.inputs.clear();
      if (value == "all") {
        for (const inputs::Input& input : inputs::kInputs) {
          options.inputs.emplace_back(input.name);
        }
      }
      // Takes the names between the commas. For "sorted,reversed" start is 0 and end 6, then start
      // is 7 and end 15, the length; start becomes 16 and the loop ends. Because of the <=, an
      // empty value or a comma at the end gives an empty name, which is looked up like any other
      // instead of being dropped.
      for (size_t start = 0; value != "all" && start <= value.size();) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        const std::string name = value.substr(start, end - start);
        if (inputs::find(name) == nullptr) {
          error =
              "option '--inputs' takes names of inputs (sortbench "
              "--inputs lists them) or all, not '" +
              name + "'";
          break;
        }
        // A name given twice is kept once, at its first place, so that no input is compared twice
        // and the order given is the order compared.
        if (std::find(options.inputs.begin(), options.inputs.end(), name) ==
            options.inputs.end()) {
          options.inputs.push_back(name);
        }
        start = end + 1;
      }
    } else if (tools::isSizeOption(option->name)) {
      // The size options are only gathered here. chosenSizes makes the list from them after the
      // loop, when all of them are known.
      tools::readSizeOption(option->name, value, sizeChoice, error);
    } else if (option->name == "time-limit") {
      const std::optional<double> limit =
          tools::seconds("--time-limit", value, error);
      if (limit) options.timeLimit = *limit;
    } else if (option->name == "csv") {
      options.csv = value;
    } else if (option->name == "json") {
      options.json = value;
    } else if (option->name == "html") {
      options.html = value;
    } else if (option->letter == 'o') {
      options.chart = value;
    } else if (option->name == "cache") {
      // Refused because an empty cacheFolder means below that --cache was not given: the default
      // folder would be used without a word.
      if (value.empty()) error = "option '--cache' needs a folder";
      cacheFolder = value;
    } else if (option->name == "no-cache") {
      noCache = true;
    } else if (option->name == "no-sandbox") {
      options.sandbox = false;
    }
    // The first error ends the reading, and the options after it are not looked at.
    if (!error.empty()) return cli::usageError(kSynopsis, error);
  }
  options.programs = parsed->operands;
  // --no-cache wins over --cache, whichever comes first on the command line.
  options.cache = noCache               ? ""
                  : cacheFolder.empty() ? defaultCacheFolder()
                                        : cacheFolder;
  if (options.programs.empty()) {
    return cli::usageError(kSynopsis, "no program given");
  }
  // Receives the reason when the choice leaves no list of sizes.
  std::string noSize;
  auto chosen = tools::chosenSizes(sizeChoice, noSize);
  if (!chosen) return cli::usageError(kSynopsis, noSize);
  options.sizes = std::move(*chosen);
  // This test and the two loops after it cover the six pairs of the four outputs: CSV with chart,
  // then JSON with those two, then HTML with those three. A new output needs a test against each
  // of the others. An empty name is an output not asked for, so it is left out before samePlace is
  // called.
  if (!options.csv.empty() && !options.chart.empty() &&
      tools::samePlace(options.csv, options.chart)) {
    return cli::usageError(kSynopsis, "--csv and -o name the same file");
  }
  for (const auto& [other, name] :
       {std::pair{&options.csv, "--csv"}, std::pair{&options.chart, "-o"}}) {
    if (!options.json.empty() && !other->empty() &&
        tools::samePlace(options.json, *other)) {
      return cli::usageError(
          kSynopsis, std::string("--json and ") + name + " name the same file");
    }
  }
  for (const auto& [other, name] :
       {std::pair{&options.csv, "--csv"}, std::pair{&options.chart, "-o"},
        std::pair{&options.json, "--json"}}) {
    if (!options.html.empty() && !other->empty() &&
        tools::samePlace(options.html, *other)) {
      return cli::usageError(
          kSynopsis, std::string("--html and ") + name + " name the same file");
    }
  }
  // What would make an output fail is found now, not after the runs.
  for (const std::string* output :
       {&options.csv, &options.chart, &options.json, &options.html}) {
    if (output->empty()) continue;
    // The problem is worded to follow the file's name in the message; an empty one means that
    // there is none.
    if (const std::string problem = tools::targetProblem(*output);
        !problem.empty()) {
      std::cerr << kTool << ": " << *output << " " << problem << "\n";
      return tools::kBadUsage;
    }
  }
  // Comes before the search for gnuplot, so that a chart name that cannot be used is reported as
  // such even where gnuplot is not installed.
  if (!options.chart.empty()) {
    if (const std::string problem =
            tools::chartNameProblem("-o", options.chart);
        !problem.empty()) {
      return cli::usageError(kSynopsis, problem);
    }
  }
  // The command line is right here and the machine lacks the tool, hence kFailed, and no synopsis
  // in the message.
  if (!options.chart.empty() && tools::findProgram("gnuplot").empty()) {
    std::cerr << kTool << ": no chart can be drawn: " << tools::kNoGnuplot
              << "\n";
    return tools::kFailed;
  }
  // explain is asked first in the message because it sets instructions too: otherwise a user who
  // gave --explain alone would read of an option they did not type.
  if (options.instructions && tools::findProgram("valgrind").empty()) {
    std::cerr << kTool << ": "
              << (options.explain ? "--explain" : "--instructions")
              << " needs valgrind, not found on PATH (Debian "
                 "package valgrind)\n";
    return tools::kFailed;
  }
  // A table whose tests cannot be significant is said before the runs.
  const size_t programs = options.programs.size();
  const size_t sizes = options.sizes.size();
  // Only a warning: the function goes on and returns none. A single program has no ratio to test,
  // and with runs at 0 there is no chosen number to warn about yet.
  if (programs > 1 && options.runs != 0 &&
      options.runs < roundsNeeded(programs, sizes)) {
    std::cerr << kTool << ": with -r " << options.runs
              << ", no difference in time can be significant: the "
              << testsOfTable(programs, sizes) << " tests of " << programs
              << " programs need at least -r " << roundsNeeded(programs, sizes)
              << " (the ratios and their intervals are shown all the same)\n";
  }
  return std::nullopt;
}

// The pooled tests are one per pair of programs whatever the number of sizes, so sizes is not
// used; it is there to match mostRuns.
int fewestRuns(size_t programs, size_t /*sizes*/) {
  // Two rounds at the least: one says nothing of the spread.
  return std::max(2, roundsNeededPooled(programs));
}

// If the pooled tests needed 6 rounds and the table's 9, this would give 9 + 6 = 15. The larger of
// the two is taken, so the result stays above fewestRuns even where the table's tests need fewer
// rounds than the pooled ones.
int mostRuns(size_t programs, size_t sizes) {
  return std::max(fewestRuns(programs, sizes), roundsNeeded(programs, sizes)) +
         kMostSpareRounds;
}

}  // namespace compare
