#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "process.h"
#include "program.h"
#include "progress.h"
#include "run_data.h"
#include "text.h"
#include "twin_lines.h"
#include "verdict_lines.h"

namespace compare {

namespace {

namespace fs = std::filesystem;
using End = tools::ProcessOutcome::End;

// A verdict's own watchdog says where it was; the tool's limit on it is
// this much longer.
constexpr double kVerdictGrace = 10;

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// The timing line of size N in a twin's output (none when the twin was
// stopped before it), or what is wrong with the output.
tools::Expected<std::optional<protocol::SizeTiming>, std::string> readTwin(
    std::string_view output, int64_t N) {
  const std::vector<std::string_view> lines = tools::wholeLines(output);
  std::optional<protocol::SizeTiming> measured;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (i == 0) {
      if (!protocol::readTimingHeader(lines[i])) {
        return tools::Unexpected{where + "not a timing twin's first line"};
      }
      continue;
    }
    const std::optional<protocol::SizeTiming> timing =
        protocol::readTimingLine(lines[i]);
    if (!timing || measured || timing->N != N) {
      return tools::Unexpected{
          where + "not the one timing line of N = " + std::to_string(N)};
    }
    measured = *timing;
  }
  return measured;
}

// "after N = 4096", or "before N = 2": where a run of sizes ended after
// done of them.
std::string after(const std::vector<int64_t>& sizes, size_t done) {
  return done == 0 ? "before N = " + std::to_string(sizes.front())
                   : "after N = " + std::to_string(sizes[done - 1]);
}

// "500,1000,3000", as --sizes takes it.
std::string sizesOption(const std::vector<int64_t>& sizes) {
  std::string list;
  for (const int64_t N : sizes) {
    list += (list.empty() ? "" : ",") + std::to_string(N);
  }
  return "--sizes=" + list;
}

// What a sortbench program says when an output of its could not be
// written: "<program>: cannot write data.csv: No space left on device".
std::optional<std::string> lostOutput(const std::string& errors) {
  for (size_t start = 0; start < errors.size();) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    const std::string_view line(errors.data() + start, end - start);
    if (line.find(program::kCannotWrite) != std::string_view::npos) {
      return std::string(line);
    }
    start = end + 1;
  }
  return std::nullopt;
}

class Rounds {
 public:
  Rounds(const std::vector<Program>& programs, const Options& options,
         tools::TempFolder& work)
      : options_(options), work_(work) {
    for (const std::string& input : options.inputs) {
      InputResults results;
      results.input = input;
      results.sizes = options.sizes;
      for (const Program& program : programs) {
        results.results.push_back(resultAt(program, options.sizes));
      }
      comparison_.inputs.push_back(results);
    }
  }

  // The runs that are not timed: the counted ones, the verdicts, and the
  // twins under callgrind.
  int untimedRuns() const {
    const auto inputs = static_cast<int>(comparison_.inputs.size());
    int untimed = 0;
    for (const ProgramResult& r : comparison_.inputs.front().results) {
      untimed += inputs + (r.program.verdict.empty() ? 0 : 1) +
                 (options_.instructions ? inputs : 0);
    }
    return untimed;
  }

  std::optional<tools::Failure> run() {
    const auto programs =
        static_cast<int>(comparison_.inputs.front().results.size());
    const auto inputs = static_cast<int>(comparison_.inputs.size());
    const int untimed = untimedRuns();
    runs_ = options_.runs != 0
                ? options_.runs
                : fewestRuns(static_cast<size_t>(programs), sizes());
    Progress progress(inputs * runs_ + untimed);
    for (InputResults& input : comparison_.inputs) {
      if (auto failure = runRoundsOf(input, progress)) return failure;
    }
    if (auto failure = runUntimed(progress)) return failure;
    progress.clear();
    for (InputResults& input : comparison_.inputs) {
      for (ProgramResult& result : input.results) explainNotReached(result);
    }
    return std::nullopt;
  }

  Comparison& comparison() { return comparison_; }

 private:
  // Each round measures every size of every program on the input, each in
  // a process of its own, the programs one after another at each size in
  // an order that rotates: the processes compared at a size run moments
  // apart.
  std::optional<tools::Failure> runRoundsOf(InputResults& input,
                                            Progress& progress) {
    std::vector<ProgramResult>& results = input.results;
    const auto programs = static_cast<int>(results.size());
    const auto passes = static_cast<int>(sizes());
    std::vector<int> stoppedAt(results.size(), passes);
    const std::string of =
        comparison_.inputs.size() > 1 ? " (" + input.input + ")" : "";
    for (int round = 0; round < runs_; ++round) {
      const std::string what = "timing round " + std::to_string(round + 1) +
                               " of " + std::to_string(runs_) + of;
      const double before = comparison_.runSeconds;
      for (int k = 0; k < passes; ++k) {
        for (int i = 0; i < programs; ++i) {
          const auto p = static_cast<size_t>((i + round + k) % programs);
          if (k >= stoppedAt[p]) continue;
          progress.running(
              what, 0,
              results[p].program.label + ", N = " +
                  std::to_string(options_.sizes[static_cast<size_t>(k)]));
          const auto reached = runTwin(results[p], input.input, round, k);
          if (!reached) {
            progress.clear();
            return reached.error();
          }
          // A size that a process did not finish ends the larger ones.
          if (!*reached) stoppedAt[p] = k;
        }
      }
      progress.finished(what, comparison_.runSeconds - before);
      // Without -r: as many rounds as fit, judged by the first; never
      // fewer than the tests need, which is said when they take longer.
      if (round == 0 && options_.runs == 0 &&
          &input == &comparison_.inputs[0]) {
        const double seconds = comparison_.runSeconds - before;
        const double all =
            seconds * static_cast<double>(comparison_.inputs.size());
        const double fit = kRoundsSeconds / all;
        const int fewest = runs_;
        runs_ = std::clamp(static_cast<int>(fit), fewest,
                           mostRuns(static_cast<size_t>(programs), sizes()));
        if (fit < fewest) {
          progress.clear();
          char text[240];
          std::snprintf(text, sizeof text,
                        "%s: a round took %.1f s: the %d rounds that the "
                        "table's tests need take about %.0f s, beyond the "
                        "%.0f s aimed at (-r sets the rounds)\n",
                        kTool, all, fewest, all * fewest, kRoundsSeconds);
          std::fputs(text, stderr);
        }
        progress.setTotal(static_cast<int>(comparison_.inputs.size()) * runs_ +
                          untimedRuns());
      }
    }
    for (ProgramResult& result : results) result.timingRuns = runs_;
    return std::nullopt;
  }

  // Why a size no run reached has no value.
  void explainNotReached(ProgramResult& result) const {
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

  tools::ProcessRequest request(const std::string& path,
                                std::vector<std::string> args, double limit) {
    tools::ProcessRequest request;
    request.program = path;
    request.args = std::move(args);
    request.folder = work_.newFolder();
    request.timeLimit = limit;
    return request;
  }

  // What every outcome must not be: interrupted, not started, too long.
  std::optional<tools::Failure> problem(const tools::ProcessRequest& request,
                                        const tools::ProcessOutcome& outcome) {
    if (outcome.end == End::kInterrupted || tools::interrupted()) {
      return tools::Failure{tools::kStopped, "interrupted"};
    }
    if (outcome.end == End::kNotStarted) {
      return tools::Failure{tools::kBadUsage, "cannot run " + request.program +
                                                  ": " + outcome.error};
    }
    if (outcome.end == End::kTooMuchOutput) {
      return tools::Failure{tools::kBadUsage,
                            request.program + " wrote more than " +
                                tools::sizeName(request.outputCap) +
                                " to standard output: not a sortbench run"};
    }
    comparison_.runSeconds += outcome.wallSeconds;
    ++comparison_.runs;
    return std::nullopt;
  }

  // How a run that did not finish ended, and after how many sizes.
  std::string ending(const tools::ProcessOutcome& outcome, size_t done) const {
    const std::string where = after(options_.sizes, done);
    switch (outcome.end) {
      case End::kTimeLimit:
        return "stopped at the time limit of " +
               secondsText(options_.timeLimit) + " s " + where;
      case End::kSignal:
        return "crashed with " + tools::signalName(outcome.signal) + " " +
               where;
      default: {
        const std::string firstError =
            outcome.errors.substr(0, outcome.errors.find('\n'));
        return "ended with status " + std::to_string(outcome.status) + " " +
               where + (firstError.empty() ? "" : ": " + firstError);
      }
    }
  }

  size_t sizes() const { return options_.sizes.size(); }

  // The arguments that give a program the comparison's sizes: none for the
  // sweep's own.
  std::vector<std::string> sizesArguments() const {
    if (options_.sizes == sweep::sweepSizes()) return {};
    return {sizesOption(options_.sizes)};
  }

  // One process of a program's timing twin: size k of round round on the
  // input. Whether it measured the size, or why the comparison ends.
  tools::Expected<bool, tools::Failure> runTwin(ProgramResult& result,
                                                const std::string& input,
                                                int round, int k) {
    const int64_t N = options_.sizes[static_cast<size_t>(k)];
    tools::ProcessRequest twin = request(
        result.program.twin,
        {sizesOption({N}), "--samples=" + std::to_string(options_.samples),
         "--size-time=" + secondsText(options_.sizeSeconds),
         "--input=" + input},
        options_.timeLimit);
    const tools::ProcessOutcome outcome = tools::runProcess(twin);
    removeFolder(twin);
    if (auto failure = problem(twin, outcome))
      return tools::Unexpected{*failure};
    const auto measured = readTwin(outcome.output, N);
    const bool whole = outcome.end == End::kExited && outcome.status == 0;
    if (!measured || (whole && !*measured)) {
      return tools::Unexpected{tools::Failure{
          tools::kBadUsage,
          twin.program + " did not write a timing twin's lines: " +
              (measured ? "no line for N = " + std::to_string(N)
                        : measured.error())}};
    }
    if (!whole || !*measured) {
      result.endings.push_back(ending(outcome, static_cast<size_t>(k)));
      return false;
    }
    addTimingRun(result, round, **measured);
    return true;
  }

  // The runs that are not timed, side by side: each counted program, each
  // verdict, and each twin under callgrind.
  std::optional<tools::Failure> runUntimed(Progress& progress) {
    struct Job {
      enum Kind { kCounted, kVerdict, kInstructions } kind;
      ProgramResult* result;
    };
    std::vector<Job> jobs;
    std::vector<tools::ProcessRequest> requests;
    std::vector<std::string> whats;
    const bool several = comparison_.inputs.size() > 1;
    for (InputResults& input : comparison_.inputs) {
      const std::string of = several ? " (" + input.input + ")" : "";
      for (ProgramResult& result : input.results) {
        jobs.push_back({Job::kCounted, &result});
        std::vector<std::string> args{"--input=" + input.input};
        for (std::string& more : sizesArguments()) args.push_back(more);
        requests.push_back(
            request(result.program.path, std::move(args), options_.timeLimit));
        whats.push_back(result.program.label + ": counted run" + of);
        if (options_.instructions) {
          jobs.push_back({Job::kInstructions, &result});
          tools::ProcessRequest counting =
              request(tools::findProgram("valgrind"), {}, 0);
          counting.args = {"--tool=callgrind",
                           "--collect-atstart=no",
                           "--callgrind-out-file=" +
                               (counting.folder / "callgrind.out").string(),
                           result.program.twin,
                           "--instructions",
                           "--input=" + input.input};
          for (std::string& more : sizesArguments()) {
            counting.args.push_back(more);
          }
          requests.push_back(counting);
          whats.push_back(result.program.label + ": instructions" + of);
        }
      }
    }
    // One verdict per program covers every input.
    for (ProgramResult& result : comparison_.inputs.front().results) {
      if (!result.program.verdict.empty()) {
        std::vector<std::string> args;
        double limit = 0;
        if (options_.timeLimit > 0) {
          args = {"--time-limit", secondsText(options_.timeLimit)};
          limit = options_.timeLimit + kVerdictGrace;
        }
        // The verdict's own sizes, and each of the comparison's besides,
        // on a line of its own.
        std::vector<int64_t> others;
        const std::vector<int64_t> sweep = sweep::sweepSizes();
        for (const int64_t N : options_.sizes) {
          if (std::find(sweep.begin(), sweep.end(), N) == sweep.end()) {
            others.push_back(N);
          }
        }
        if (!others.empty()) args.push_back(sizesOption(others));
        jobs.push_back({Job::kVerdict, &result});
        requests.push_back(request(result.program.verdict, args, limit));
        whats.push_back(result.program.label + ": verdict");
      } else {
        for (InputResults& input : comparison_.inputs) {
          input
              .results[static_cast<size_t>(
                  &result - comparison_.inputs.front().results.data())]
              .verdictNote =
              "not available (no verdict program beside the counted one)";
        }
      }
    }
    const auto jobsAtOnce =
        static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const std::vector<tools::ProcessOutcome> outcomes = tools::runProcesses(
        requests, jobsAtOnce,
        [&](size_t i, const tools::ProcessOutcome& outcome) {
          progress.finished(whats[i], outcome.wallSeconds);
        });
    std::optional<tools::Failure> failure;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (!failure) failure = problem(requests[i], outcomes[i]);
      if (!failure) {
        switch (jobs[i].kind) {
          case Job::kCounted:
            failure = addCounted(*jobs[i].result, requests[i], outcomes[i]);
            break;
          case Job::kVerdict:
            addVerdictRuns(*jobs[i].result, outcomes[i]);
            break;
          case Job::kInstructions:
            addInstructions(*jobs[i].result, requests[i], outcomes[i]);
            break;
        }
      }
      removeFolder(requests[i]);
    }
    return failure;
  }

  // The counted program's run: its counts and checks.
  std::optional<tools::Failure> addCounted(
      ProgramResult& result, const tools::ProcessRequest& counted,
      const tools::ProcessOutcome& outcome) {
    const bool whole = outcome.end == End::kExited && outcome.status == 0;
    // An output it could not write (a full disk, a file size limit) ends
    // the comparison with the program's own words, the system's reason
    // among them.
    if (outcome.end == End::kExited && outcome.status == tools::kFailed) {
      if (const std::optional<std::string> lost = lostOutput(outcome.errors)) {
        return tools::Failure{tools::kFailed, "the counted run of " +
                                                  result.program.label +
                                                  " lost its output: " + *lost};
      }
    }
    const fs::path dataFile = counted.folder / sweep::kDataFileName;
    std::string data;
    std::string error;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dataFile, ec))) {
      if (whole) error = "it wrote no data.csv";
    } else if (std::string why = tools::readFile(dataFile, data);
               !why.empty()) {
      error = "its data.csv cannot be read: " + why;
    }
    tools::Run run;
    if (error.empty()) {
      tools::RunText text;
      text.data = data;
      text.report = outcome.output;
      text.reportName = "console report";
      tools::ReadOptions readOptions;
      readOptions.minPasses = 0;
      readOptions.stopped = !whole;
      const auto read = tools::readRun(text, readOptions);
      if (read) {
        run = *read;
      } else {
        error = read.error().text();
      }
    }
    if (error.empty() && whole && (!run.done || run.passes.size() != sizes())) {
      error = "the console report does not end with a whole sweep";
    }
    if (!error.empty()) {
      return tools::Failure{
          tools::kBadUsage,
          counted.program + " did not write a sortbench sweep: " + error};
    }
    if (!whole) result.endings.push_back(ending(outcome, run.passes.size()));
    addCountedRun(result, run);
    return std::nullopt;
  }

  // The verdict program's one run over every input, for the program
  // whose result on the first input is first.
  void addVerdictRuns(const ProgramResult& first,
                      const tools::ProcessOutcome& outcome) {
    const auto p =
        static_cast<size_t>(&first - comparison_.inputs.front().results.data());
    for (InputResults& input : comparison_.inputs) {
      ProgramResult& result = input.results[p];
      if (!outcome.output.starts_with(
              protocol::headerLine(result.program.body) + "\n")) {
        result.verdictNote = "not used: " + result.program.verdict +
                             " does not check this program's body";
        continue;
      }
      addVerdict(result, outcome.output, input.input,
                 sweepData(options_.sizes));
      // The verdict's exit status is its verdict: a last line that says
      // otherwise is not its own.
      if (outcome.end == End::kExited &&
          (outcome.status == 0) ==
              result.verdictNote.starts_with(protocol::kFailedWords)) {
        result.verdictNote = "not used: " + result.program.verdict +
                             " ended with status " +
                             std::to_string(outcome.status) +
                             ", which its last line does not say";
      }
      if (outcome.end == End::kSignal) {
        result.verdictNote = "the verdict program crashed with " +
                             tools::signalName(outcome.signal) +
                             " (a memory error in the body? try the check "
                             "preset)";
      }
    }
  }

  // The twin's run under callgrind: for each size, the instructions of its
  // dump over the sorts the twin says it counted.
  static void addInstructions(ProgramResult& result,
                              const tools::ProcessRequest& counting,
                              const tools::ProcessOutcome& outcome) {
    if (outcome.end != End::kExited || outcome.status != 0) {
      const std::string firstError =
          outcome.errors.substr(0, outcome.errors.find('\n'));
      result.instructionsNote =
          "not counted: the twin under callgrind " +
          (outcome.end == End::kSignal
               ? "crashed with " + tools::signalName(outcome.signal)
               : "ended with status " + std::to_string(outcome.status)) +
          (firstError.empty() ? "" : ": " + firstError);
      return;
    }
    std::map<std::string, double> dumps = callgrindDumps(counting.folder);
    // What calling and counting a sort cost, counted on empty sorts made
    // alike, is not the body's.
    bool subtracted = false;
    for (const std::string_view line : tools::wholeLines(outcome.output)) {
      const auto counted = protocol::readInstructionsLine(line);
      if (!counted) continue;
      const auto [N, sorts] = *counted;
      const auto dump = dumps.find(protocol::instructionsDumpName(N));
      const auto empty = dumps.find(protocol::emptySortsDumpName(N));
      if (dump == dumps.end()) continue;
      const double cost = empty == dumps.end() ? 0 : empty->second;
      subtracted = subtracted || empty != dumps.end();
      for (SizeResult& size : result.sizes) {
        if (size.N != N) continue;
        size.instructions =
            std::max(0.0, (dump->second - cost) / static_cast<double>(sorts));
      }
    }
    result.instructionsNote =
        subtracted ? "counted under callgrind: the body's own, less what "
                     "calling and counting it cost (counted on as many empty "
                     "sorts)"
                   : "counted under callgrind";
  }

  // The instructions of each callgrind dump in folder, by its name.
  static std::map<std::string, double> callgrindDumps(const fs::path& folder) {
    std::map<std::string, double> dumps;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.path().filename().string().starts_with("callgrind.out")) {
        continue;
      }
      std::string content;
      if (!tools::readFile(entry.path(), content).empty()) continue;
      std::string name;
      std::optional<double> total;
      for (const std::string_view line : tools::wholeLines(content)) {
        constexpr std::string_view kTrigger = "desc: Trigger: Client Request: ";
        constexpr std::string_view kSummary = "summary: ";
        if (line.starts_with(kTrigger)) {
          name = line.substr(kTrigger.size());
        } else if (line.starts_with(kSummary)) {
          total = std::strtod(std::string(line.substr(kSummary.size())).c_str(),
                              nullptr);
        }
      }
      if (!name.empty() && total) dumps[name] = *total;
    }
    return dumps;
  }

  static void removeFolder(const tools::ProcessRequest& request) {
    std::error_code ignored;
    fs::remove_all(request.folder, ignored);
  }

  const Options& options_;
  tools::TempFolder& work_;
  Comparison comparison_;
  int runs_ = 0;  // the rounds of each input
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
