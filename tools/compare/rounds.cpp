#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "cache.h"
#include "cachegrind.h"
#include "helper_folders.h"
#include "process.h"
#include "program.h"
#include "progress.h"
#include "run_data.h"
#include "runner_start.h"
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
// The output file of a run under cachegrind, in its folder.
constexpr std::string_view kCachegrindOut = "cachegrind.out";

// %g drops trailing zeros and keeps six significant digits, so 30.0 gives "30" and 0.25 gives
// "0.25". The text serves both as an option's value for the child programs and in messages.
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
    if (i == 1) {
      if (!protocol::readTwinSeedLine(lines[i])) {
        return tools::Unexpected{where + "not a timing twin's seed line"};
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
  // sizes must not be empty, and done may be at most its length. With sizes 2, 4, 8, done = 2
  // gives "after N = 4".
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
    // A last line without a line feed is searched too: end becomes the length, and start = end + 1
    // then ends the loop.
    if (end == std::string::npos) end = errors.size();
    const std::string_view line(errors.data() + start, end - start);
    if (line.find(program::kCannotWrite) != std::string_view::npos) {
      return std::string(line);
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The seed of a comparison's inputs, from the system's source of
// randomness: every twin of the comparison draws its inputs from it, so
// that the programs sort the same sequence, which no body can know ahead.
uint64_t pickedSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

int runOrder(int programs, int pass, int i) {
  const int place = (i + pass) % programs;
  return (pass / programs) % 2 == 0 ? place : programs - 1 - place;
}

namespace {

class Rounds {
 public:
  Rounds(const std::vector<Program>& programs, const Options& options,
         tools::TempFolder& work)
      : options_(options), work_(work), seed_(pickedSeed()) {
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
  // twins under cachegrind.
  int untimedRuns() const {
    const auto inputs = static_cast<int>(comparison_.inputs.size());
    int untimed = 0;
    // Under --instructions, two runs of the twin per input and size.
    const auto counting =
        options_.instructions ? 2 * inputs * static_cast<int>(sizes()) : 0;
    for (const ProgramResult& r : comparison_.inputs.front().results) {
      untimed += inputs + (r.program.verdict.empty() ? 0 : 1) + counting;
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
    const auto runAll = [&]() -> std::optional<tools::Failure> {
      for (InputResults& input : comparison_.inputs) {
        if (auto failure = runRoundsOf(input, progress)) return failure;
      }
      return runUntimed(progress);
    };
    std::optional<tools::Failure> failure = runAll();
    progress.clear();
    if (failure && failure->status != tools::kStopped) return failure;
    // Interrupted, the comparison is what had finished.
    if (failure) {
      comparison_.interrupted = Comparison::Interruption{
          finishedRounds_, static_cast<int>(comparison_.inputs.size()) * runs_};
    }
    for (InputResults& input : comparison_.inputs) {
      for (ProgramResult& result : input.results) {
        explainNotReached(result);
        result.unchecked = failure && result.countedRuns == 0;
      }
    }
    return std::nullopt;
  }

  Comparison& comparison() { return comparison_; }

 private:
  // Each round measures every size of every program on the input, each in
  // a process of its own, the programs one after another at each size in
  // an order that rotates and turns round: the processes compared at a
  // size run moments apart.
  std::optional<tools::Failure> runRoundsOf(InputResults& input,
                                            Progress& progress) {
    std::vector<ProgramResult>& results = input.results;
    const auto programs = static_cast<int>(results.size());
    const auto passes = static_cast<int>(sizes());
    std::vector<int> stoppedAt(results.size(), passes);
    const std::string of =
        comparison_.inputs.size() > 1 ? " (" + input.input + ")" : "";
    for (int round = 0; round < runs_; ++round) {
      // Without -r the first round is timed to fit the others to it: it
      // knows only the fewest rounds there will be.
      const bool fitting = round == 0 && options_.runs == 0;
      const std::string what = "timing round " + std::to_string(round + 1) +
                               (fitting ? " of at least " : " of ") +
                               std::to_string(runs_) + of;
      const double before = comparison_.runSeconds;
      for (int k = 0; k < passes; ++k) {
        for (int i = 0; i < programs; ++i) {
          const auto p = static_cast<size_t>(runOrder(programs, round + k, i));
          if (k >= stoppedAt[p]) continue;
          progress.running(
              what, 0,
              results[p].program.label + ", N = " +
                  std::to_string(options_.sizes[static_cast<size_t>(k)]));
          const auto reached = runTwin(results[p], input.input, round, k);
          if (!reached) {
            progress.clear();
            // The rounds that finished stand; this one is dropped.
            if (reached.error().status == tools::kStopped) {
              keepRounds(results, round);
            }
            return reached.error();
          }
          // A size that a process did not finish ends the larger ones.
          if (!*reached) stoppedAt[p] = k;
        }
      }
      progress.finished(what, comparison_.runSeconds - before);
      ++finishedRounds_;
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
                        "pooled tests need take about %.0f s, beyond the "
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

  // Leaves the results with their first rounds alone, as if that many
  // were all they had.
  static void keepRounds(std::vector<ProgramResult>& results, int rounds) {
    for (ProgramResult& result : results) {
      result.timingRuns = rounds;
      for (SizeResult& size : result.sizes) {
        if (size.rounds.size() > static_cast<size_t>(rounds)) {
          size.rounds.resize(static_cast<size_t>(rounds));
        }
      }
    }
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
        : endedBy("crashed")      ? "not reached: crashed"
        : comparison_.interrupted ? "not reached: interrupted"
                                  : "not reached";
  }

  tools::ProcessRequest request(const std::string& path,
                                std::vector<std::string> args, double limit) {
    tools::ProcessRequest request;
    request.program = path;
    request.args = std::move(args);
    request.folder = work_.newFolder();
    // A program's temporary files (the folder of a runner's reports) in
    // its own folder, which goes with it however the program ends.
    request.environment.push_back("TMPDIR=" + request.folder.string());
    request.timeLimit = limit;
    return request;
  }

  // What every outcome must not be: interrupted, not started, too long.
  std::optional<tools::Failure> problem(const tools::ProcessRequest& request,
                                        const tools::ProcessOutcome& outcome) {
    // Must be called once for each outcome that is used, since it also counts the run and its time
    // at the end. A crash, a time limit or a failing status is no problem here: the callers record
    // those and go on. tools::interrupted() is asked as well, so an interrupt ends the comparison
    // even if this process finished normally.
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
    // done is the number of sizes finished before the end. A twin's caller passes the index k of
    // the size it was at, which is the same number: stopped at index 0, it ended "before" the
    // first size.
    const std::string where = after(options_.sizes, done);
    switch (outcome.end) {
      case End::kTimeLimit:
        return "stopped at the time limit of " +
               secondsText(options_.timeLimit) + " s " + where;
      case End::kSignal:
        return "crashed with " + tools::signalName(outcome.signal) + " " +
               where;
      default: {
        // Without a line feed find() gives npos, and substr() then takes the whole text; empty
        // errors leave out the colon.
        const std::string firstError =
            outcome.errors.substr(0, outcome.errors.find('\n'));
        return "ended with status " + std::to_string(outcome.status) + " " +
               where + (firstError.empty() ? "" : ": " + firstError);
      }
    }
  }

  size_t sizes() const { return options_.sizes.size(); }

  std::string seedOption() const { return "--seed=" + std::to_string(seed_); }

  // The arguments that give a program the comparison's sizes: none for the
  // sweep's own.
  std::vector<std::string> sizesArguments() const {
    // The sizes must be equal in length and order to the sweep's; even its first few alone are
    // passed as an option.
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
         "--size-time=" + secondsText(options_.sizeSeconds), "--input=" + input,
         seedOption()},
        options_.timeLimit);
    if (!options_.sandbox) twin.args.emplace_back("--no-sandbox");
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
  // verdict, and each twin under cachegrind, twice per size.
  std::optional<tools::Failure> runUntimed(Progress& progress) {
    struct Job {
      enum Kind { kCounted, kVerdict, kInstructions } kind;
      ProgramResult* result;
      int64_t N = 0;       // under cachegrind: the size counted
      bool empty = false;  // and whether its sorts are the empty ones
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
        if (!options_.instructions) continue;
        for (const int64_t N : options_.sizes) {
          for (const bool empty : {false, true}) {
            jobs.push_back({Job::kInstructions, &result, N, empty});
            requests.push_back(
                countingRequest(result.program.twin, input.input, N, empty));
            whats.push_back(result.program.label + ": instructions" + of +
                            ", N = " + std::to_string(N) +
                            (empty ? ", empty sorts" : ""));
          }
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
        if (!options_.sandbox) args.emplace_back("--no-sandbox");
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
    // The counted runs and verdicts kept from an earlier comparison of the
    // same files and arguments are not run again.
    std::vector<std::string> keys(jobs.size());
    std::vector<std::optional<KeptRun>> kept(jobs.size());
    std::vector<tools::ProcessRequest> toRun;
    std::vector<size_t> ran;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].kind != Job::kInstructions && !options_.cache.empty()) {
        const Program& program = jobs[i].result->program;
        std::vector<std::string> arguments = requests[i].args;
        arguments.push_back("limit " + secondsText(requests[i].timeLimit));
        if (const auto key = runKey(
                jobs[i].kind == Job::kCounted ? "counted" : "verdict",
                {program.path, program.twin, program.verdict}, arguments)) {
          keys[i] = *key;
          kept[i] = readKeptRun(options_.cache, *key);
        }
      }
      if (kept[i]) {
        ++comparison_.kept;
      } else {
        ran.push_back(i);
        toRun.push_back(requests[i]);
        // The counted program links the body: sandboxed as the runners
        // are (its folder alone writable), so that the body cannot reach
        // the programs and files of the comparison, its own verdict among
        // them. Without bubblewrap the twin and the verdict say how to get
        // it, and the counted run goes as it is.
        if (jobs[i].kind == Job::kCounted && options_.sandbox &&
            !bwrap_.empty()) {
          tools::sandboxRequest(toRun.back(), bwrap_,
                                tools::kDefaultMemoryLimit);
        }
      }
    }
    progress.setTotal(progress.total() - comparison_.kept);
    const auto jobsAtOnce =
        static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const std::vector<tools::ProcessOutcome> ranOutcomes = tools::runProcesses(
        toRun, jobsAtOnce, [&](size_t i, const tools::ProcessOutcome& outcome) {
          progress.finished(whats[ran[i]], outcome.wallSeconds);
        });
    std::vector<tools::ProcessOutcome> outcomes(jobs.size());
    for (size_t i = 0; i < ran.size(); ++i) outcomes[ran[i]] = ranOutcomes[i];
    std::optional<tools::Failure> failure;
    std::map<std::pair<ProgramResult*, int64_t>, CountedSize> counted;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (kept[i]) outcomes[i] = kept[i]->outcome;
      if (!failure && !kept[i]) failure = problem(requests[i], outcomes[i]);
      if (!failure) {
        const tools::ProcessOutcome& outcome = outcomes[i];
        switch (jobs[i].kind) {
          case Job::kCounted: {
            const auto data =
                kept[i]
                    ? tools::Expected<std::optional<std::string>, std::string>(
                          kept[i]->dataFile)
                    : dataFileOf(requests[i].folder);
            failure =
                addCounted(*jobs[i].result, requests[i].program, outcome, data);
            // A whole run is kept for the next comparison.
            if (!failure && !kept[i] && !keys[i].empty() && data &&
                outcome.end == End::kExited && outcome.status == 0) {
              keepRun(options_.cache, keys[i], {outcome, *data});
            }
            break;
          }
          case Job::kVerdict:
            addVerdictRuns(*jobs[i].result, outcome);
            if (!kept[i] && !keys[i].empty() && outcome.end == End::kExited) {
              keepRun(options_.cache, keys[i], {outcome, std::nullopt});
            }
            break;
          case Job::kInstructions: {
            CountedSize& size = counted[{jobs[i].result, jobs[i].N}];
            (jobs[i].empty ? size.empty : size.sorts) =
                countedRun(requests[i], outcome, jobs[i].N);
            break;
          }
        }
      }
      removeFolder(requests[i]);
    }
    if (!failure) {
      for (InputResults& input : comparison_.inputs) {
        for (ProgramResult& result : input.results) {
          if (options_.instructions) addInstructions(result, counted);
        }
      }
    }
    return failure;
  }

  // A run of a twin under cachegrind that counts the instructions of its
  // whole runner, at size N of the input: of its sorts, or of as many empty
  // ones on the same inputs (the same seed). The twin runs cachegrind on
  // its runner, in the runner's sandbox, and keeps its count in the file
  // named.
  tools::ProcessRequest countingRequest(const std::string& twin,
                                        const std::string& input, int64_t N,
                                        bool empty) {
    tools::ProcessRequest counting = request(twin, {}, 0);
    counting.args = {
        "--instructions",
        "--cachegrind-out-file=" + (counting.folder / kCachegrindOut).string(),
        "--input=" + input,
        sizesOption({N}),
        seedOption(),
        empty ? "--sorts=none" : "--sorts=body"};
    if (options_.explain && N <= kLargestExplained) {
      counting.args.emplace_back("--simulate");
    }
    if (!options_.sandbox) counting.args.emplace_back("--no-sandbox");
    return counting;
  }

  // What one run under cachegrind counted.
  struct CountedRun {
    std::optional<tools::CachegrindCount> count;  // of the whole process
    int64_t sorts = 0;                            // that it says it made
    std::string wrong;    // what was wrong with a result
    std::string failure;  // why it counted nothing
  };
  struct CountedSize {
    CountedRun sorts;  // of the body's sorts
    CountedRun empty;  // of as many empty ones
  };

  // The count of a twin's run under cachegrind at size N, from its output
  // file and its line.
  static CountedRun countedRun(const tools::ProcessRequest& counting,
                               const tools::ProcessOutcome& outcome,
                               int64_t N) {
    CountedRun run;
    if (outcome.end != End::kExited || outcome.status != 0) {
      const std::string firstError =
          outcome.errors.substr(0, outcome.errors.find('\n'));
      run.failure =
          "the twin under cachegrind " +
          (outcome.end == End::kSignal
               ? "crashed with " + tools::signalName(outcome.signal)
               : "ended with status " + std::to_string(outcome.status)) +
          (firstError.empty() ? "" : ": " + firstError);
      return run;
    }
    for (const std::string_view line : tools::wholeLines(outcome.output)) {
      if (const auto said = protocol::readInstructionsLine(line);
          said && said->first == N) {
        run.sorts = said->second;
      }
      if (const auto timing = protocol::readTimingLine(line);
          timing && timing->N == N && !timing->wrong.empty()) {
        run.wrong = timing->wrong;
      }
    }
    auto count = tools::readCachegrindFile(counting.folder / kCachegrindOut);
    if (count && count->events.contains("Ir")) {
      run.count = std::move(*count);
    } else if (run.wrong.empty()) {
      run.failure = "cachegrind wrote no count";
    }
    return run;
  }

  // Each size's instructions per sort: the whole run of its sorts less the
  // whole run of as many empty sorts, over the sorts, and where the caches
  // and branches were simulated, what one element costs. A difference below
  // zero is kept as it is, and said: the empty run counted more than the
  // body's.
  static void addInstructions(ProgramResult& result,
                              const std::map<std::pair<ProgramResult*, int64_t>,
                                             CountedSize>& counted) {
    std::string failure;
    std::string below;
    for (SizeResult& size : result.sizes) {
      const auto found = counted.find({&result, size.N});
      if (found == counted.end()) continue;
      const CountedSize& runs = found->second;
      const std::string& why =
          !runs.sorts.failure.empty() ? runs.sorts.failure : runs.empty.failure;
      if (!why.empty()) {
        if (failure.empty())
          failure = why + " at N = " + std::to_string(size.N);
        continue;
      }
      if (!runs.sorts.wrong.empty() || runs.sorts.sorts < 1 ||
          runs.sorts.sorts != runs.empty.sorts) {
        continue;
      }
      const double perSort = (runs.sorts.count->events.at("Ir") -
                              runs.empty.count->events.at("Ir")) /
                             static_cast<double>(runs.sorts.sorts);
      size.instructions = perSort;
      size.explained = tools::explainedOf(*runs.sorts.count, *runs.empty.count,
                                          runs.sorts.sorts, size.N);
      if (size.explained && result.simulatedCaches.empty()) {
        result.simulatedCaches = tools::cachesText(runs.sorts.count->caches);
      }
      if (perSort < 0) {
        below += (below.empty() ? "" : ", ") + std::string("N = ") +
                 std::to_string(size.N);
      }
    }
    result.instructionsNote =
        failure.empty()
            ? "counted under cachegrind over the whole twin, less a whole "
              "run of as many empty sorts on the same inputs, per sort"
            : "not counted: " + failure;
    if (makesClientRequests(runnerOf(result.program.twin))) {
      result.instructionsNote +=
          "; the twin's code makes valgrind client requests, with which it "
          "can run work on the real processor, uncounted "
          "(VALGRIND_NON_SIMD_CALL): the count may be short of its work";
    }
    if (!below.empty()) {
      result.instructionsNote += "; below the empty sort's cost at " + below +
                                 " (the whole run of empty sorts counted more)";
    }
  }

  // The runner that the twin at path starts its body in: the program of
  // its name in the twin runners' folder beside its own.
  static std::string runnerOf(const std::string& twin) {
    const fs::path path(twin);
    return (path.parent_path().parent_path() / protocol::kTwinRunnerFolder /
            path.filename())
        .string();
  }

  // Whether the executable at path holds the instructions that start a
  // valgrind client request on amd64 (four rotations of rdi that leave it
  // as it was). No client request stops cachegrind's count, but one runs a
  // function uncounted; code written at run time, or in a library loaded,
  // is not seen here.
  static bool makesClientRequests(const std::string& path) {
    static constexpr char kPreamble[] =
        "\x48\xc1\xc7\x03\x48\xc1\xc7\x0d"
        "\x48\xc1\xc7\x3d\x48\xc1\xc7\x33";
    std::string content;
    if (!tools::readFile(path, content).empty()) return false;
    return content.find(std::string_view(kPreamble, sizeof kPreamble - 1)) !=
           std::string::npos;
  }

  // The data file a counted run left in folder: none when it wrote none,
  // or why it cannot be read.
  static tools::Expected<std::optional<std::string>, std::string> dataFileOf(
      const fs::path& folder) {
    const fs::path dataFile = folder / sweep::kDataFileName;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dataFile, ec))) {
      return std::optional<std::string>{};
    }
    std::string data;
    if (std::string why = tools::readFile(dataFile, data); !why.empty()) {
      return tools::Unexpected{"its data.csv cannot be read: " + why};
    }
    return std::optional<std::string>{std::move(data)};
  }

  // The counted program's run: its counts and checks, from its outcome and
  // the data file it wrote.
  std::optional<tools::Failure> addCounted(
      ProgramResult& result, const std::string& program,
      const tools::ProcessOutcome& outcome,
      const tools::Expected<std::optional<std::string>, std::string>&
          dataFile) {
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
    std::string data;
    std::string error;
    if (!dataFile) {
      error = dataFile.error();
    } else if (!*dataFile) {
      if (whole) error = "it wrote no data.csv";
    } else {
      data = **dataFile;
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
          program + " did not write a sortbench sweep: " + error};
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
      // A verdict not taken says nothing of the kind of sort either.
      if (!result.verdictNote.starts_with("passed")) result.datasheet.clear();
    }
  }

  // An error in removing is ignored on purpose: a folder left over does not spoil the results.
  static void removeFolder(const tools::ProcessRequest& request) {
    std::error_code ignored;
    fs::remove_all(request.folder, ignored);
  }

  const Options& options_;
  tools::TempFolder& work_;
  const std::string bwrap_ = tools::programOnPath("bwrap");
  Comparison comparison_;
  int runs_ = 0;            // the rounds of each input
  int finishedRounds_ = 0;  // over every input
  uint64_t seed_ = 0;
};

}  // namespace

// On a failure nothing of the results gathered so far is returned, only the reason.
tools::Expected<Comparison, tools::Failure> runRounds(
    const std::vector<Program>& programs, const Options& options,
    tools::TempFolder& work) {
  Rounds rounds(programs, options, work);
  if (std::optional<tools::Failure> failure = rounds.run()) {
    return tools::Unexpected{*failure};
  }
  // comparison() returns a reference to a member, which would be copied without the move. The
  // object ends here, so nothing reads the emptied member.
  return std::move(rounds.comparison());
}

}  // namespace compare
