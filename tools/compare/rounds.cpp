#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "process.h"
#include "progress.h"
#include "protocol.h"
#include "run_data.h"

namespace compare {

namespace {

namespace fs = std::filesystem;
using End = tools::ProcessOutcome::End;

// Counted runs per program: two, so that their counts can be compared.
constexpr int kCountedRuns = 2;
// A verdict's own watchdog says where it was; the tool's limit on it is
// this much longer.
constexpr double kVerdictGrace = 10;

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

class Rounds {
 public:
  Rounds(const std::vector<Program>& programs, const Options& options,
         tools::TempFolder& work)
      : options_(options), work_(work) {
    for (const Program& program : programs) {
      ProgramResult result;
      result.program = program;
      comparison_.results.push_back(result);
    }
  }

  std::optional<tools::Failure> run() {
    std::vector<ProgramResult>& results = comparison_.results;
    const int programs = static_cast<int>(results.size());
    const int counted = std::min(options_.runs, kCountedRuns);
    const int verdicts = static_cast<int>(std::count_if(
        results.begin(), results.end(),
        [](const auto& r) { return !r.program.verdict.empty(); }));
    Progress progress(programs * (options_.runs + counted) + verdicts);
    for (int round = 0; round < options_.runs; ++round) {
      // The counted runs come in the first and the last rounds.
      const bool countedRound =
          round == 0 || (counted > 1 && round == options_.runs - 1);
      for (int i = 0; i < programs; ++i) {
        ProgramResult& result =
            results[static_cast<size_t>((i + round) % programs)];
        if (auto failure = runOnce(result, false, round, progress)) {
          return failure;
        }
        if (countedRound) {
          if (auto failure =
                  runOnce(result, true, round == 0 ? 0 : 1, progress)) {
            return failure;
          }
        }
      }
    }
    for (ProgramResult& result : results) {
      if (result.program.verdict.empty()) {
        result.verdictNote =
            "not available (no verdict program beside the counted one)";
        continue;
      }
      if (auto failure = runVerdict(result, progress)) return failure;
    }
    progress.clear();
    // Why a size no run reached has no value.
    for (ProgramResult& result : results) {
      const auto endedBy = [&](const char* start) {
        return std::any_of(
            result.endings.begin(), result.endings.end(),
            [start](const std::string& e) { return e.starts_with(start); });
      };
      result.notReached =
          endedBy("stopped at the time limit")
              ? "not reached in " + secondsText(options_.timeLimit) + " s"
          : endedBy("crashed") ? "not reached: crashed"
                               : "not reached";
    }
    return std::nullopt;
  }

  Comparison& comparison() { return comparison_; }

 private:
  // Runs path with args in a new folder, as progress shows it: the
  // outcome and the data.csv it wrote, if any.
  struct Launched {
    tools::ProcessOutcome outcome;
    std::optional<std::string> data;  // none when it wrote no data.csv
  };
  tools::Expected<Launched, tools::Failure> launch(
      const std::string& path, std::vector<std::string> args, double limit,
      const std::string& what, Progress& progress) {
    tools::ProcessRequest request;
    request.program = path;
    request.args = std::move(args);
    request.folder = work_.newFolder();
    request.timeLimit = limit;
    request.progress = [&](double seconds, std::string_view output) {
      progress.running(what, seconds, output);
    };
    Launched launched;
    launched.outcome = tools::runProcess(request);
    const fs::path dataFile = request.folder / sweep::kDataFileName;
    std::error_code ec;
    std::string readError;
    if (fs::exists(fs::symlink_status(dataFile, ec))) {
      std::string content;
      readError = tools::readFile(dataFile, content);
      if (readError.empty()) launched.data = std::move(content);
    }
    fs::remove_all(request.folder, ec);
    const tools::ProcessOutcome& outcome = launched.outcome;
    if (outcome.end == End::kInterrupted || tools::interrupted()) {
      progress.clear();
      return tools::Unexpected{tools::Failure{tools::kStopped, "interrupted"}};
    }
    if (outcome.end == End::kNotStarted) {
      return tools::Unexpected{tools::Failure{
          tools::kBadUsage, "cannot run " + path + ": " + outcome.error}};
    }
    if (outcome.end == End::kTooMuchOutput) {
      return tools::Unexpected{tools::Failure{
          tools::kBadUsage, path + " wrote more than " +
                                tools::sizeName(request.outputCap) +
                                " to standard output: not a sortbench run"}};
    }
    if (!readError.empty()) {
      return tools::Unexpected{tools::Failure{
          tools::kBadUsage,
          path + " wrote a data.csv that cannot be read: " + readError}};
    }
    comparison_.runSeconds += outcome.wallSeconds;
    ++comparison_.runs;
    progress.finished(what, outcome.wallSeconds);
    return launched;
  }

  // One run of a program's timing twin or of the counted program.
  std::optional<tools::Failure> runOnce(ProgramResult& result, bool counted,
                                        int index, Progress& progress) {
    const std::string what =
        result.program.label + (counted ? ": counted run " : ": timing run ") +
        std::to_string(index + 1) + " of " +
        std::to_string(counted ? std::min(options_.runs, kCountedRuns)
                               : options_.runs);
    const std::string& path =
        counted ? result.program.path : result.program.twin;
    auto launched = launch(path, {}, options_.timeLimit, what, progress);
    if (!launched) return launched.error();
    const tools::ProcessOutcome& outcome = launched->outcome;
    const bool whole = outcome.end == End::kExited && outcome.status == 0;
    tools::ReadOptions readOptions;
    readOptions.minPasses = 0;
    readOptions.stopped = !whole;
    std::string error;
    tools::Run run;
    if (!launched->data && whole) {
      error = "it wrote no data.csv";
    } else {
      tools::RunText text;
      if (launched->data) text.data = *launched->data;
      text.report = outcome.output;
      text.reportName = "console report";
      const tools::Expected<tools::Run, tools::ReadError> read =
          tools::readRun(text, readOptions);
      if (read) {
        run = *read;
      } else {
        error = read.error().text();
      }
    }
    if (error.empty() && whole &&
        (!run.done || run.passes.size() != sweep::kPasses)) {
      error = "the console report does not end with a whole sweep";
    }
    if (!error.empty()) {
      return tools::Failure{
          tools::kBadUsage,
          path + " did not write a sortbench sweep: " + error};
    }
    if (!whole) result.endings.push_back(ending(outcome, run));
    if (counted) {
      addCountedRun(result, run);
    } else {
      addTimingRun(result, run);
    }
    return std::nullopt;
  }

  // How a run that did not finish ended, and after which size.
  std::string ending(const tools::ProcessOutcome& outcome,
                     const tools::Run& run) const {
    const std::string after =
        run.passes.empty() ? "before N = 2"
                           : "after N = " + std::to_string(run.passes.back().N);
    switch (outcome.end) {
      case End::kTimeLimit:
        return "stopped at the time limit of " +
               secondsText(options_.timeLimit) + " s " + after;
      case End::kSignal:
        return "crashed with " + tools::signalName(outcome.signal) + " " +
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
  std::optional<tools::Failure> runVerdict(ProgramResult& result,
                                           Progress& progress) {
    std::vector<std::string> args;
    double limit = 0;
    if (options_.timeLimit > 0) {
      args = {"--time-limit", secondsText(options_.timeLimit)};
      limit = options_.timeLimit + kVerdictGrace;
    }
    auto launched = launch(result.program.verdict, args, limit,
                           result.program.label + ": verdict", progress);
    if (!launched) return launched.error();
    const tools::ProcessOutcome& outcome = launched->outcome;
    if (!outcome.output.starts_with(protocol::headerLine(result.program.body) +
                                    "\n")) {
      result.verdictNote = "not used: " + result.program.verdict +
                           " does not check this program's body";
      return std::nullopt;
    }
    addVerdict(result, outcome.output);
    if (outcome.end == End::kSignal) {
      result.verdictNote = "the verdict program crashed with " +
                           tools::signalName(outcome.signal) +
                           " (a memory error in the body? try the check "
                           "preset)";
    }
    return std::nullopt;
  }

  const Options& options_;
  tools::TempFolder& work_;
  Comparison comparison_;
};

}  // namespace

tools::Expected<Comparison, tools::Failure> runRounds(
    const std::vector<Program>& programs, const Options& options,
    tools::TempFolder& work) {
  Rounds rounds(programs, options, work);
  if (std::optional<tools::Failure> failure = rounds.run()) {
    return tools::Unexpected{*failure};
  }
  return std::move(rounds.comparison());
}

}  // namespace compare
