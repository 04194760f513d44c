// sortbench-compare: runs several sortbench programs side by side, their
// uncounted timing twins RUNS times each and the counted programs for their
// counts, in interleaved rounds, and shows per size the counts, the checks,
// the times and whether the differences in time are real.
//
//   sortbench-compare PROGRAM... [-r RUNS] [--time-limit SECONDS]
//                     [--csv FILE] [-o CHART.png]
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comparison.h"
#include "gnuplot.h"
#include "run_data.h"
#include "runner.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using compare::Program;
using compare::ProgramResult;
using compare::RunOutcome;

constexpr const char* kTool = "sortbench-compare";

using growth::kBadInput;
using growth::kFailed;
using growth::kStopped;

constexpr int kDefaultRuns = 10;
// Counted runs per program: two, so that their counts can be compared.
constexpr int kCountedRuns = 2;
// A program must answer --version within this many seconds.
constexpr double kProbeSeconds = 10;

constexpr const char* kUsage =
    "usage: sortbench-compare PROGRAM... [-r RUNS] [--time-limit SECONDS] "
    "[--csv FILE] [-o CHART.png]";
constexpr const char* kHelp =
    "Compares sortbench programs (built with SORT_BODIES, for example\n"
    "build/sortbench-heap_sort) side by side. Each program's uncounted "
    "timing\ntwin runs RUNS times and the counted program twice, each run in "
    "a private\ntemporary folder, in interleaved rounds whose order rotates. "
    "Per size it\nshows the counts, the checks and the verdict, the median, "
    "fastest and\nslowest time of the twin, the counted program's median "
    "time, and the\nratio of the medians to the first program, or ~ where a "
    "two-sided\nMann-Whitney U test finds no significant difference (p >= "
    "0.05).\n\n"
    "  -r RUNS                 timing runs per program (default 10)\n"
    "  --time-limit SECONDS    stop a run after this long; the sizes it did\n"
    "                          not reach say so\n"
    "  --csv FILE              also write one CSV row per program and size\n"
    "  -o CHART.png            also draw a chart (needs gnuplot, Debian "
    "gnuplot-nox)\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the version and exit\n\n"
    "A program's timing twin is timing/<name> beside it (in a build folder)\n"
    "or ../libexec/sortbench/timing/<name> (installed); its verdict, where\n"
    "there is one, is verdict/<name> in the same places.\n"
    "Exit status: 0; 1 when an output could not be written; 2 for bad usage\n"
    "or a program that is not a sortbench program; 130 when interrupted.\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n";

int usageError(const std::string& what) {
  std::cerr << kTool << ": " << what << "\n"
            << kUsage << "\nTry 'sortbench-compare --help'\n";
  return kBadInput;
}

struct Arguments {
  std::vector<std::string> programs;
  int runs = kDefaultRuns;
  double timeLimit = 0;
  std::string csv;
  std::string chart;
};

// The executable file that program names: a path, or a name looked up in
// PATH; "" when there is none.
std::string findProgram(const std::string& program) {
  const auto runnable = [](const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) {
    return runnable(program) ? fs::absolute(program).string() : "";
  }
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate =
        fs::path(folder.empty() ? "." : folder) / program;
    if (runnable(candidate)) return fs::absolute(candidate).string();
  }
  return "";
}

// Parses the command line into args; returns the exit status when the
// tool is done with it (help, version, a usage error).
std::optional<int> parseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n" << kHelp;
      return growth::standardOutputWhole(kTool) ? 0 : kFailed;
    }
    if (arg == "--version") {
      std::cout << kTool << " " << SORTBENCH_VERSION << "\n";
      return growth::standardOutputWhole(kTool) ? 0 : kFailed;
    }
    if (arg == "-r" || arg == "--time-limit" || arg == "--csv" || arg == "-o") {
      if (!hasValue || argv[i + 1][0] == '\0') {
        return usageError(arg + " needs a value");
      }
      const std::string value = argv[++i];
      char* end = nullptr;
      if (arg == "-r") {
        const long runs = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || runs < 1 || runs > 1000) {
          return usageError("-r takes a number of runs from 1 to 1000, not '" +
                            value + "'");
        }
        args.runs = static_cast<int>(runs);
      } else if (arg == "--time-limit") {
        args.timeLimit = std::strtod(value.c_str(), &end);
        if (*end != '\0' || !(args.timeLimit > 0) || args.timeLimit > 1e6) {
          return usageError("--time-limit takes seconds above 0, not '" +
                            value + "'");
        }
      } else {
        (arg == "--csv" ? args.csv : args.chart) = value;
      }
    } else if (arg.starts_with("-")) {
      return usageError("unknown option '" + arg + "'");
    } else {
      args.programs.push_back(arg);
    }
  }
  if (args.programs.empty()) return usageError("no program given");
  // What would make an output fail is found now, not after the runs.
  for (const std::string* output : {&args.csv, &args.chart}) {
    if (output->empty()) continue;
    std::string problem = growth::targetProblem(*output);
    const fs::path folder = fs::path(*output).parent_path();
    std::error_code ec;
    if (problem.empty() && !folder.empty() && !fs::is_directory(folder, ec)) {
      problem = "cannot be written: its folder " + folder.string() +
                " does not exist";
    }
    if (!problem.empty()) {
      std::cerr << kTool << ": " << *output << " " << problem << "\n";
      return kBadInput;
    }
  }
  if (!args.chart.empty() && findProgram("gnuplot").empty()) {
    std::cerr << kTool
              << ": no chart can be drawn: gnuplot not found on PATH "
                 "(Debian package gnuplot-nox)\n";
    return kFailed;
  }
  std::error_code ec;
  if (!args.csv.empty() && !args.chart.empty() &&
      (args.csv == args.chart || fs::equivalent(args.csv, args.chart, ec))) {
    return usageError("--csv and -o name the same file");
  }
  return std::nullopt;
}

// The per-run folders live in one private folder, removed on every path.
class WorkFolder {
 public:
  // Creates it under TMPDIR (or /tmp); on failure error says why.
  explicit WorkFolder(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string pattern =
        (fs::path(base) / "sortbench-compare-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error = "cannot create a temporary folder in " + base + ": " +
              std::strerror(errno);
      return;
    }
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // A new, empty folder for one run.
  fs::path next() {
    fs::path folder = path_ / ("run-" + std::to_string(++runs_));
    fs::create_directory(folder);
    return folder;
  }
  static void done(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

 private:
  fs::path path_;
  int runs_ = 0;
};

// The size that a console report so far has reached: its last block's N.
std::string sizeReached(const std::string& output) {
  const size_t at = output.rfind("For value N = ");
  if (at == std::string::npos) return "";
  const size_t end = output.find('\n', at);
  return output.substr(at + 10, end == std::string::npos ? end : end - at - 10);
}

// Progress on standard error: on a terminal one line rewritten in place,
// otherwise a line per finished run.
class Progress {
 public:
  explicit Progress(int totalRuns)
      : terminal_(isatty(STDERR_FILENO) == 1), total_(totalRuns) {}

  void running(const std::string& what, double seconds,
               const std::string& output) {
    if (!terminal_) return;
    const double elapsed = now();
    std::string line = "\r\033[K" + what;
    const std::string size = sizeReached(output);
    if (!size.empty()) line += ", " + size;
    char times[96];
    if (done_ > 0) {
      const double left =
          (elapsed - seconds) / done_ * (total_ - done_) - seconds;
      std::snprintf(times, sizeof times, ", %.0f s elapsed, about %.0f s left",
                    elapsed, std::max(0.0, left));
    } else {
      std::snprintf(times, sizeof times, ", %.0f s elapsed", elapsed);
    }
    std::cerr << line << times << std::flush;
  }

  void finished(const std::string& what, const RunOutcome& outcome) {
    ++done_;
    if (terminal_) {
      std::cerr << "\r\033[K" << std::flush;
      return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", outcome.wallSeconds);
    std::cerr << kTool << ": " << what << ": " << seconds << "\n";
  }

  void clear() const {
    if (terminal_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  double now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start_)
        .count();
  }
  bool terminal_;
  int total_;
  int done_ = 0;
  std::chrono::steady_clock::time_point start_ =
      std::chrono::steady_clock::now();
};

// Thrown to end the comparison with a status, after the message is out.
struct Stop {
  int status;
};

class Comparison {
 public:
  Comparison(const Arguments& args, WorkFolder& work)
      : args_(args), work_(work) {}

  // Finds each program's timing twin and verdict, and checks that all are
  // sortbench programs of one body each, before any long run.
  void findPrograms() {
    for (const std::string& name : args_.programs) {
      Program program;
      program.given = name;
      program.path = findProgram(name);
      if (program.path.empty()) {
        fail(kBadInput, "cannot run " + name + ": no such program");
      }
      const std::string body = sortBodyOf(program.path);
      if (body.empty()) {
        fail(kBadInput, name +
                            " is not a sortbench program (its --version "
                            "names no sort body)");
      }
      if (body.ends_with(kTwinNote)) {
        fail(kBadInput, name +
                            " is a timing twin: name the counted program, "
                            "and the tool finds its twin");
      }
      program.body = body;
      const fs::path file(program.path);
      for (const fs::path& folder :
           {file.parent_path(),
            file.parent_path() / ".." / "libexec" / "sortbench"}) {
        const fs::path twin = folder / "timing" / file.filename();
        if (program.twin.empty() &&
            sortBodyOf(twin.string()) == body + kTwinNote) {
          program.twin = twin.string();
          const fs::path verdict = folder / "verdict" / file.filename();
          if (access(verdict.c_str(), X_OK) == 0) {
            program.verdict = verdict.string();
          }
        }
      }
      if (program.twin.empty()) {
        fail(kBadInput,
             "no timing twin of " + name + " (looked for " +
                 (file.parent_path() / "timing" / file.filename()).string() +
                 " and ../libexec/sortbench/timing/" +
                 file.filename().string() + " beside it)");
      }
      program.label = file.filename().string();
      int seen = 1;
      for (const ProgramResult& r : results_) {
        seen += fs::path(r.program.path).filename() == file.filename() ? 1 : 0;
      }
      if (seen > 1) program.label += " (" + std::to_string(seen) + ")";
      ProgramResult result;
      result.program = program;
      results_.push_back(result);
    }
  }

  // The timing runs and the counted runs, in interleaved rounds whose
  // order rotates, then each verdict once.
  void run() {
    const int programs = static_cast<int>(results_.size());
    const int counted = std::min(args_.runs, kCountedRuns);
    int verdicts = 0;
    for (const ProgramResult& r : results_)
      verdicts += r.program.verdict.empty() ? 0 : 1;
    Progress progress(programs * (args_.runs + counted) + verdicts);
    for (int round = 0; round < args_.runs; ++round) {
      // The counted runs come in the first and the last rounds.
      const bool countedRound =
          round == 0 || (counted > 1 && round == args_.runs - 1);
      for (int i = 0; i < programs; ++i) {
        ProgramResult& result =
            results_[static_cast<size_t>((i + round) % programs)];
        runOnce(result, false, round, progress);
        if (countedRound) runOnce(result, true, round == 0 ? 0 : 1, progress);
      }
    }
    for (ProgramResult& result : results_) {
      if (result.program.verdict.empty()) {
        result.verdictNote =
            "not available (no verdict program beside the counted one)";
        continue;
      }
      runVerdict(result, progress);
    }
    progress.clear();
    // Why a size no run reached has no value.
    for (ProgramResult& result : results_) {
      const auto endedBy = [&](const char* start) {
        return std::any_of(
            result.endings.begin(), result.endings.end(),
            [start](const std::string& e) { return e.starts_with(start); });
      };
      char text[64];
      std::snprintf(text, sizeof text, "not reached in %g s", args_.timeLimit);
      result.notReached = endedBy("stopped at the time limit") ? text
                          : endedBy("crashed") ? "not reached: crashed"
                                               : "not reached";
    }
  }

  const std::vector<ProgramResult>& results() const { return results_; }
  double runSeconds() const { return runSeconds_; }
  int runCount() const { return runCount_; }

 private:
  static constexpr const char* kTwinNote = " (uncounted timing twin)";

  [[noreturn]] static void fail(int status, const std::string& what) {
    std::cerr << kTool << ": " << what << "\n";
    throw Stop{status};
  }

  // Runs path with args in a fresh folder, as progress shows it.
  RunOutcome launch(const std::string& path, std::vector<std::string> args,
                    double limit, const std::string& what, Progress* progress) {
    compare::RunRequest request;
    request.program = path;
    request.args = std::move(args);
    request.folder = work_.next();
    request.timeLimit = limit;
    if (progress != nullptr) {
      request.progress = [&](double seconds, const std::string& output) {
        progress->running(what, seconds, output);
      };
    }
    RunOutcome outcome = compare::runInFolder(request);
    WorkFolder::done(request.folder);
    if (outcome.end == RunOutcome::End::kInterrupted || growth::interrupted()) {
      if (progress != nullptr) progress->clear();
      fail(kStopped, "interrupted");
    }
    if (outcome.end == RunOutcome::End::kNotStarted) {
      fail(kBadInput, "cannot run " + path + ": " + outcome.error);
    }
    if (progress != nullptr) {
      runSeconds_ += outcome.wallSeconds;
      ++runCount_;
      progress->finished(what, outcome);
    }
    return outcome;
  }

  // The sort body that the program's --version names: its second line,
  // "sort body: <body>"; "" when there is none.
  std::string sortBodyOf(const std::string& path) {
    if (access(path.c_str(), X_OK) != 0) return "";
    const RunOutcome outcome =
        launch(path, {"--version"}, kProbeSeconds, "", nullptr);
    std::istringstream lines(outcome.output);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    constexpr std::string_view kBody = "sort body: ";
    if (outcome.end != RunOutcome::End::kExited || outcome.status != 0 ||
        !second.starts_with(kBody)) {
      return "";
    }
    return second.substr(kBody.size());
  }

  // One run of a program's timing twin or of the counted program.
  void runOnce(ProgramResult& result, bool counted, int index,
               Progress& progress) {
    const std::string what =
        result.program.label + (counted ? ": counted run " : ": timing run ") +
        std::to_string(index + 1) + " of " +
        std::to_string(counted ? std::min(args_.runs, kCountedRuns)
                               : args_.runs);
    const RunOutcome outcome =
        launch(counted ? result.program.path : result.program.twin, {},
               args_.timeLimit, what, &progress);
    const bool whole =
        outcome.end == RunOutcome::End::kExited && outcome.status == 0;
    growth::ReadOptions options;
    options.minPasses = 0;
    options.stopped = !whole;
    std::vector<growth::DataPass> data;
    growth::ConsoleReport report;
    growth::Run run;
    std::string error =
        growth::readDataFile(outcome.data, "data.csv", options, data);
    if (error.empty()) {
      error = growth::readConsoleReport(outcome.output, "console report",
                                        options, report);
    }
    if (error.empty()) {
      error = growth::joinRun(data, "data.csv", &report, "console report",
                              !whole, run);
    }
    if (error.empty() && whole && (!report.done || run.passes.size() != 20)) {
      error = "the console report does not end with a whole sweep";
    }
    if (!error.empty()) {
      fail(kBadInput, (counted ? result.program.path : result.program.twin) +
                          " did not write a sortbench sweep: " + error);
    }
    if (!whole) result.endings.push_back(ending(outcome, run));
    if (counted) {
      compare::addCountedRun(result, run);
    } else {
      compare::addTimingRun(result, run);
    }
  }

  // How a run that did not finish ended, and after which size.
  std::string ending(const RunOutcome& outcome, const growth::Run& run) const {
    const std::string after =
        run.passes.empty() ? "before N = 2"
                           : "after N = " + std::to_string(run.passes.back().N);
    switch (outcome.end) {
      case RunOutcome::End::kTimeLimit: {
        char text[96];
        std::snprintf(text, sizeof text, "stopped at the time limit of %g s ",
                      args_.timeLimit);
        return text + after;
      }
      case RunOutcome::End::kSignal:
        return "crashed with " + compare::signalName(outcome.signal) + " " +
               after;
      default: {
        const std::string firstError =
            outcome.errors.substr(0, outcome.errors.find('\n'));
        return "ended with status " + std::to_string(outcome.status) + " " +
               after + (firstError.empty() ? "" : ": " + firstError);
      }
    }
  }

  // The verdict program's one run over the sweep.
  void runVerdict(ProgramResult& result, Progress& progress) {
    std::vector<std::string> args;
    double limit = 0;
    if (args_.timeLimit > 0) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", args_.timeLimit);
      args = {"--time-limit", seconds};
      limit = args_.timeLimit + 10;  // its own watchdog says where it was
    }
    const RunOutcome outcome =
        launch(result.program.verdict, args, limit,
               result.program.label + ": verdict", &progress);
    const std::string expected =
        "verdict on the sort body " + result.program.body;
    if (!outcome.output.starts_with(expected + "\n")) {
      result.verdictNote = "not used: " + result.program.verdict +
                           " does not check this program's body";
      return;
    }
    compare::addVerdict(result, outcome.output);
    if (outcome.end == RunOutcome::End::kSignal) {
      result.verdictNote = "the verdict program crashed with " +
                           compare::signalName(outcome.signal) +
                           " (a memory error in the body? try the check "
                           "preset)";
    }
  }

  const Arguments& args_;
  WorkFolder& work_;
  std::vector<ProgramResult> results_;
  double runSeconds_ = 0;
  int runCount_ = 0;
};

int run(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  Arguments args;
  if (const std::optional<int> status = parseArguments(argc, argv, args)) {
    return *status;
  }
  growth::catchInterrupts();
  std::string error;
  WorkFolder work(error);
  if (!error.empty()) {
    std::cerr << kTool << ": " << error << "\n";
    return kFailed;
  }
  Comparison comparison(args, work);
  try {
    comparison.findPrograms();
    comparison.run();
  } catch (const Stop& stop) {
    return stop.status;
  }
  const std::vector<ProgramResult>& results = comparison.results();

  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  char summary[160];
  std::snprintf(summary, sizeof summary,
                "%d runs took %.2f s of the %.2f s this comparison took.\n",
                comparison.runCount(), comparison.runSeconds(), took);
  std::cout << "# sortbench-compare\n\n"
            << compare::markdownReport(results) << summary;
  growth::flushStandardOutput();

  int status = 0;
  if (!args.csv.empty()) {
    if (const std::string why =
            growth::replaceFile(args.csv, compare::csvReport(results));
        !why.empty()) {
      std::cerr << kTool << ": no CSV written: " << why << "\n";
      status = kFailed;
    }
  }
  if (!args.chart.empty()) {
    const int drawn =
        growth::drawChartFor(kTool, compare::chartScript(results),
                             compare::chartData(results), args.chart);
    if (drawn == kStopped) return kStopped;
    if (drawn != 0) status = kFailed;
  }
  return growth::standardOutputWhole(kTool) ? status : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  return growth::runTool(kTool, run, argc, argv);
}
