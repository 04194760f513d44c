// A timing twin: the judge of the timing of a sort body that runs, alone,
// in its runner (tools/twin_runner, a program of its own beside this one,
// started in the sandbox every body's runner runs in), with primitives
// that count nothing. At every size of the sweep (or the sizes asked for)
// it draws the inputs from a seed (the one given, or one it picks and
// says), puts each batch in memory it shares with the runner, has the
// runner sort and time it warm, then checks every result outside the clock
// against its own sorted copy of the input, and the time the runner said
// against the least the runner's process can have run over the batch: a
// shorter one is forged. Its results go to sortbench-compare in the timing
// lines of the protocol. With --instructions it runs the runner under
// valgrind's cachegrind, once with the body's sorts and once with
// --sorts=none: the difference of the two counts is the instructions of
// the sorts alone, and with --simulate also its caches and branches. With
// --explain it makes those two runs itself, per size, under cachegrind's
// cache and branch simulation, and says what one element of a sort costs.
//
//   <twin> [--samples S] [--size-time SECONDS] [--sizes LIST] [--min-n N]
//          [--max-n N] [--input NAME] [--seed S] [--no-sandbox]
//          [--instructions [--sorts WHOSE] [--simulate]
//          [--cachegrind-out-file FILE] | --explain]
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "cachegrind.h"
#include "command_line.h"
#include "files.h"
#include "forgery.h"
#include "helper_folders.h"
#include "inputs.h"
#include "measure.h"
#include "process.h"
#include "program.h"
#include "program_identity.h"
#include "runner_client.h"
#include "runner_start.h"
#include "size_line.h"
#include "size_options.h"
#include "sweep_format.h"
#include "text.h"
#include "tool.h"
#include "twin_kind.h"
#include "twin_lines.h"
#include "twin_runner_protocol.h"
#include "version_text.h"

namespace {

// Under --instructions, each size counts the sorts of about this many
// values (at least one sort): enough inputs for an average, few enough for
// cachegrind's pace.
constexpr int64_t kCountedValues = int64_t{1} << 14;

// The values of --sorts: the body's sorts, or empty ones.
constexpr std::string_view kBodySorts = "body";
constexpr std::string_view kNoSorts = "none";

constexpr cli::Option kOptions[] = {
    {"samples", 's', "S", "samples of each size, at most (default 30)"},
    {"size-time", 0, "SECONDS",
     "enough samples of a size once they took this\nlong (default 0.01)"},
    {"sizes", 0, "LIST",
     "measure these sizes (500,1000,3000) instead of\n2, 4, ..., 1048576"},
    {"min-n", 0, "N", "measure no size below N"},
    {"max-n", 0, "N", "measure no size above N"},
    {"input", 0, "NAME",
     "measure on the named input instead of the\nsweep's random data "
     "(sortbench --inputs lists them)"},
    {"seed", 0, "S",
     "draw the inputs from the seed S (0 to 2^64 - 1)\ninstead of one picked "
     "at random"},
    {"instructions", 0, "",
     "run the runner under valgrind's cachegrind and\nmake the sorts it "
     "counts instead of timing them"},
    {"sorts", 0, "WHOSE",
     "with --instructions: body (the default), or none\nfor an empty sort "
     "called in place of the body's on\nthe same inputs"},
    {"explain", 0, "",
     "run this twin under valgrind's cachegrind, per\nsize once with the "
     "body's sorts and once with\nempty ones, and write what one element "
     "costs:\ninstructions, branches, mispredicted branches,\nfirst-level "
     "data and last-level misses"},
    {"simulate", 0, "",
     "with --instructions: cachegrind's cache and\nbranch simulation too"},
    {"cachegrind-out-file", 0, "FILE",
     "with --instructions: where cachegrind's count\nof the runner goes "
     "(default cachegrind.out)"},
    {"no-sandbox", 0, "",
     "run the body's runner without its sandbox\n(bubblewrap), where the "
     "body can reach the\ntwin's files and processes"},
    cli::kHelp,
    cli::kVersion,
};

void say(const std::string& line) {
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

// Where cachegrind writes its count inside the runner's folder.
constexpr std::string_view kCountFile = "cachegrind.out";

// The inputs of size N of the pattern, drawn from seed: for the
// adversary, its one input against this body, made by the runner.
timing::Inputs inputsOf(inputs::Pattern pattern, int64_t N, uint64_t seed,
                        timing::RunnerClient& runner) {
  if (pattern == inputs::Pattern::kAdversary) {
    const std::span<const int32_t> made = runner.adversary(N);
    return timing::Inputs(std::vector<int32_t>(made.begin(), made.end()), N);
  }
  return timing::Inputs(pattern, N, seed);
}

// A seed from the system's source of randomness.
uint64_t pickedSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// The body's runner: the program of this one's name in the twin runners'
// folder beside this one's folder (build/timing/sortbench-quick runs
// build/twin-runner/sortbench-quick).
std::string runnerBeside() {
  std::error_code error;
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw std::runtime_error("cannot find the body's runner: " +
                             error.message());
  }
  return (self.parent_path().parent_path() / protocol::kTwinRunnerFolder /
          self.filename())
      .string();
}

// The program and options the runner runs under to be counted: valgrind's
// cachegrind over the whole runner, writing its count into the runner's
// folder: its instructions, and with simulate its caches and branches too.
std::vector<std::string> countingCommand(bool sandbox,
                                         const std::string& folder,
                                         bool simulate) {
  const std::string valgrind = tools::programOnPath("valgrind");
  if (valgrind.empty()) {
    throw std::runtime_error(
        "--instructions needs valgrind, not found on PATH (Debian package "
        "valgrind)");
  }
  if (sandbox && !valgrind.starts_with("/usr/")) {
    throw std::runtime_error(
        "--instructions runs valgrind in the runner's sandbox, which holds "
        "/usr alone of the system, not " +
        valgrind + ": put valgrind there, or run with --no-sandbox");
  }
  std::vector<std::string> command{valgrind};
  const std::vector<std::string> counting = tools::cachegrindArguments(
      simulate, std::filesystem::path(folder) / kCountFile);
  command.insert(command.end(), counting.begin(), counting.end());
  // Valgrind's own messages go to a file of their own, not among the
  // body's.
  command.insert(command.end(),
                 {"-q", "--log-file=" + folder + "/valgrind.log"});
  return command;
}

// Makes, per size, the sorts that cachegrind counts in the runner: the
// inputs, put in shared memory, and the calls of sort (the body's, or the
// empty one), the same requests in both runs; then checks each result
// here, outside the runner. Cachegrind counts every instruction of the
// runner from its first to its last: valgrind 3.19 has no cachegrind.h
// and its cachegrind handles no client request of its own, so nothing the
// body runs can turn its count off, as CALLGRIND_TOGGLE_COLLECT does
// callgrind's. (The core's VALGRIND_NON_SIMD_CALL, which every tool has,
// runs a function on the real processor, uncounted: work hidden there is
// seen only by the timing.) The run of empty sorts is subtracted whole.
int countInstructions(inputs::Pattern pattern,
                      const std::vector<int64_t>& sizes, uint64_t seed,
                      bool empty, timing::RunnerClient& runner,
                      const std::string& countFile) {
  say(protocol::twinSeedLine(seed));
  const std::span<int32_t> shared = runner.values();
  for (const int64_t N : sizes) {
    try {
      timing::Inputs inputs = inputsOf(pattern, N, seed, runner);
      const int64_t sorts = std::min(
          std::max<int64_t>(1, kCountedValues / std::max<int64_t>(N, 1)),
          twin_protocol::kMostValues / std::max<int64_t>(N, 1));
      std::vector<int32_t> sorted(static_cast<size_t>(sorts * N));
      for (int64_t i = 0; i < sorts; ++i) {
        inputs.next(shared.data() + i * N, sorted.data() + i * N);
      }
      runner.countSorts(sorts, N, empty);
      timing::Flaws flaws;
      for (int64_t i = 0; i < sorts; ++i) {
        int32_t* expected = sorted.data() + i * N;
        std::sort(expected, expected + N);
        timing::addFlaws(flaws, shared.data() + i * N, expected, N);
      }
      const std::string wrong = timing::flawText(flaws);
      // The empty sorts leave their inputs as they were: only the body's
      // results are judged.
      say(wrong.empty() || empty ? protocol::instructionsLine(N, sorts)
                                 : protocol::wrongResultLine(N, wrong));
    } catch (const timing::RunnerGone& gone) {
      throw timing::RunnerGone(std::string(gone.what()) +
                               " at N = " + std::to_string(N));
    }
  }
  const std::string end = runner.finish();
  if (end != "exit status 0") {
    throw std::runtime_error("the body's runner under cachegrind ended with " +
                             end);
  }
  std::error_code error;
  std::filesystem::copy_file(
      std::filesystem::path(runner.logs()) / kCountFile, countFile,
      std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    throw std::runtime_error("cachegrind's count cannot be kept in '" +
                             countFile + "': " + error.message());
  }
  return 0;
}

// Times every size in the runner and checks each batch here: its results
// against sorted copies of its inputs, and its time against the least the
// runner can have taken.
int timeSizes(inputs::Pattern pattern, const std::vector<int64_t>& sizes,
              uint64_t seed, const timing::Settings& settings,
              timing::RunnerClient& runner) {
  const double resolution = runner.resolution();
  say(protocol::timingHeader(resolution * 1e-9));
  say(protocol::twinSeedLine(seed));
  const std::span<int32_t> shared = runner.values();
  std::vector<int32_t> sorted;
  for (const int64_t N : sizes) {
    // A runner gone is said with the size it was at.
    try {
      timing::Inputs inputs = inputsOf(pattern, N, seed, runner);
      timing::BatchSums sums;
      const auto timeBatch =
          [&](int64_t b,
              protocol::SizeTiming& timing) -> std::optional<double> {
        sorted.resize(static_cast<size_t>(b * N));
        for (int64_t i = 0; i < b; ++i) {
          inputs.next(shared.data() + i * N, sorted.data() + i * N);
        }
        const timing::TimedBatch batch = runner.timeBatch(b, N);
        for (int64_t i = 0; i < b; ++i) {
          int32_t* expected = sorted.data() + i * N;
          std::sort(expected, expected + N);
          timing.wrong =
              timing::wrongResult(shared.data() + i * N, expected, N);
          if (!timing.wrong.empty()) return std::nullopt;
        }
        timing::addBatch(sums, batch.reported, batch.seen, batch.ran,
                         batch.outside);
        return static_cast<double>(batch.reported);
      };
      protocol::SizeTiming timing =
          timing::measureBatches(N, inputs, resolution, settings, timeBatch);
      if (timing.wrong.empty() && timing::forged(sums)) {
        program::put(stderr, program::name() + ": N = " + std::to_string(N) +
                                 ": " + std::to_string(sums.batches) +
                                 " batches said " +
                                 std::to_string(sums.reported) +
                                 " ns, and its runner ran at least " +
                                 std::to_string(sums.least) + " ns over them");
        program::endLine(stderr);
        timing.wrong = protocol::kForged;
        timing.seconds.clear();
      }
      say(protocol::timingLine(timing));
    } catch (const timing::RunnerGone& gone) {
      throw timing::RunnerGone(std::string(gone.what()) +
                               " at N = " + std::to_string(N));
    }
  }
  const std::string end = runner.finish();
  if (end != "exit status 0") {
    throw std::runtime_error("the body's runner ended with " + end);
  }
  return 0;
}

// The output file of a run under cachegrind, in its folder.
constexpr std::string_view kCachegrindOut = "cachegrind.out";

// Runs the body's runner under cachegrind with its cache and branch
// simulation, per size twice (this twin's --instructions --simulate, with
// the body's sorts and with empty ones, both on the inputs of seed), and
// writes the caches simulated, then
// per size what one element of a sort costs (or that a result was wrong).
// Status 1 when valgrind is missing or a run under it failed, 130 when
// interrupted.
int explain(std::string_view input, const std::vector<int64_t>& sizes,
            uint64_t seed, bool sandbox) {
  const std::string valgrind = tools::findProgram("valgrind");
  if (valgrind.empty()) {
    std::cerr << program::name()
              << ": --explain needs valgrind, not found on PATH (Debian "
                 "package valgrind)\n";
    return tools::kFailed;
  }
  // Interrupted, it stops its runs and removes their folder.
  tools::catchInterrupts();
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec);
  tools::TempFolder work(std::filesystem::temp_directory_path(ec),
                         "sortbench-explain");
  if (self.empty() || !work.error().empty()) {
    std::cerr << program::name() << ": --explain cannot start: "
              << (self.empty() ? ec.message() : work.error()) << "\n";
    return tools::kFailed;
  }
  say(protocol::twinSeedLine(seed));
  bool cachesSaid = false;
  for (const int64_t N : sizes) {
    std::vector<tools::ProcessRequest> requests;
    for (const std::string_view sorts : {kBodySorts, kNoSorts}) {
      tools::ProcessRequest request;
      request.program = self;
      request.folder = work.newFolder();
      request.args = {
          "--instructions",
          "--simulate",
          "--cachegrind-out-file=" + (request.folder / kCachegrindOut).string(),
          "--input=" + std::string(input),
          "--sizes=" + std::to_string(N),
          "--seed=" + std::to_string(seed),
          "--sorts=" + std::string(sorts)};
      if (!sandbox) request.args.emplace_back("--no-sandbox");
      requests.push_back(std::move(request));
    }
    const std::vector<tools::ProcessOutcome> outcomes =
        tools::runProcesses(requests, 2, [](size_t, const auto&) {});
    std::vector<tools::CachegrindCount> counts;
    int64_t sorts = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const tools::ProcessOutcome& outcome = outcomes[i];
      if (tools::interrupted()) return tools::kStopped;
      if (outcome.end != tools::ProcessOutcome::End::kExited ||
          outcome.status != 0) {
        std::cerr << program::name() << ": N = " << N
                  << ": the run under cachegrind failed: "
                  << (outcome.error.empty()
                          ? outcome.errors.substr(0, outcome.errors.find('\n'))
                          : outcome.error)
                  << "\n";
        return tools::kFailed;
      }
      for (const std::string_view line : tools::wholeLines(outcome.output)) {
        if (const auto wrong = protocol::readTimingLine(line);
            i == 0 && wrong && !wrong->wrong.empty()) {
          say(protocol::wrongResultLine(N, wrong->wrong));
          sorts = -1;
        } else if (const auto said = protocol::readInstructionsLine(line);
                   said && said->first == N && sorts == 0) {
          sorts = said->second;
        }
      }
      auto count =
          tools::readCachegrindFile(requests[i].folder / kCachegrindOut);
      if (!count) {
        std::cerr << program::name() << ": N = " << N << ": " << count.error()
                  << "\n";
        return tools::kFailed;
      }
      counts.push_back(std::move(*count));
    }
    if (sorts < 0) continue;
    const std::optional<protocol::Explained> explained =
        tools::explainedOf(counts[0], counts[1], sorts, N);
    if (!explained) {
      std::cerr << program::name() << ": N = " << N
                << ": cachegrind counted no cache or branch simulation\n";
      return tools::kFailed;
    }
    if (!cachesSaid) {
      say(protocol::cachesLine(tools::cachesText(counts[0].caches)));
      cachesSaid = true;
    }
    say(protocol::explainLine(*explained));
  }
  return 0;
}

int run(int argc, char** argv) {
  const cli::Synopsis synopsis{
      program::name(),
      "[--samples S] [--size-time SECONDS] [--sizes LIST] [--min-n N] "
      "[--max-n N] [--input NAME] [--seed S] [--no-sandbox] [--instructions "
      "[--sorts WHOSE] [--simulate] [--cachegrind-out-file FILE] | "
      "--explain]"};
  const std::string description =
      (kTimingTwin ? "The timing twin of the sort body "
                   : "The timing driver of the counted sort body ") +
      std::string(kSortBodyName) +
      (kTimingTwin ? ": the same body with primitives that\ncount nothing"
                   : ", for measuring what counting costs") +
      ", run alone in a sandboxed process of its own. For each\nsize it "
      "warms up, then times batches of sorts, each sort of an input drawn "
      "from\nthe seed that the process has not sorted before (made outside "
      "the clock, like\nthe sweep's), each batch long against the clock's "
      "resolution; after each batch\nit compares every result with a sorted "
      "copy of its input, and the batch's time\nwith the least the body's "
      "process can have run. It writes a line per size for\n"
      "sortbench-compare, which runs it.";
  const std::string version = protocol::versionText(
      program::name(), program::kVersion, kSortBodyName, kTimingTwin);
  const tools::Help help{synopsis, description, kOptions,
                         "Exit status: 0, also when a result was wrong or a "
                         "time forged (its line says\nso); 1 when the body's "
                         "runner could not start or stopped, standard "
                         "output\ncould not be written, or under --explain "
                         "when valgrind is missing or a\nrun under it failed; "
                         "2 for bad usage.\n",
                         version};
  const auto parsed =
      tools::readCommandLine(argc, argv, help, program::kVersion);
  if (!parsed) return parsed.error();
  if (!parsed->operands.empty()) {
    return cli::usageError(synopsis,
                           cli::unexpectedArgument(parsed->operands[0]));
  }
  timing::Settings settings;
  bool instructions = false;
  bool explained = false;
  bool empty = false;
  bool simulate = false;
  std::string input(inputs::kInputs[0].name);
  bool sandbox = true;
  std::string countFile(kCountFile);
  std::optional<uint64_t> seed;
  tools::SizeChoice choice;
  inputs::Pattern pattern = inputs::Pattern::kRandom;
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    if (option->letter == 's') {
      const std::optional<long> samples = tools::wholeNumber(
          "-s", value, timing::kFewestSamples, 100000, error);
      if (samples) settings.mostSamples = static_cast<int>(*samples);
    } else if (option->name == "size-time") {
      const std::optional<double> seconds =
          tools::seconds("--size-time", value, error);
      if (seconds) settings.sizeSeconds = *seconds;
    } else if (option->name == "instructions") {
      instructions = true;
    } else if (option->name == "explain") {
      explained = true;
    } else if (option->name == "no-sandbox") {
      sandbox = false;
    } else if (option->name == "cachegrind-out-file") {
      countFile = value;
    } else if (option->name == "simulate") {
      simulate = true;
    } else if (option->name == "sorts") {
      const bool none = value == kNoSorts;
      const bool body = value == kBodySorts;
      empty = none;
      if (static_cast<int>(none) + static_cast<int>(body) == 0) {
        error = "option '--sorts' takes body or none, not '" +
                std::string(value) + "'";
      }
    } else if (option->name == "seed") {
      seed = protocol::readSeed(value);
      if (!seed) {
        error =
            "option '--seed' takes a whole number from 0 to "
            "18446744073709551615, not '" +
            std::string(value) + "'";
      }
    } else if (tools::isSizeOption(option->name)) {
      tools::readSizeOption(option->name, value, choice, error);
    } else if (option->name == "input") {
      pattern = tools::inputOption("--input", value, error).value_or(pattern);
      input = value;
    }
    if (!error.empty()) return cli::usageError(synopsis, error);
  }
  std::string noSize;
  const auto sizes = tools::chosenSizes(choice, noSize);
  if (!sizes) return cli::usageError(synopsis, noSize);
  if (static_cast<int>(empty) > static_cast<int>(instructions)) {
    return cli::usageError(synopsis, "--sorts=none needs --instructions");
  }
  if (static_cast<int>(simulate) > static_cast<int>(instructions)) {
    return cli::usageError(synopsis, "--simulate needs --instructions");
  }
  if (explained && instructions) {
    return cli::usageError(synopsis,
                           "--explain runs --instructions itself: give one");
  }
  if (!seed) seed = pickedSeed();
  if (explained) return explain(input, *sizes, *seed, sandbox);
  // A runner gone is said on standard error and ends the twin with 1; a
  // write to it after its end is said by write(), not by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    timing::RunnerClient::Under under;
    if (instructions) {
      under = [sandbox, simulate](const std::string& folder) {
        return countingCommand(sandbox, folder, simulate);
      };
    }
    timing::RunnerClient runner(runnerBeside(), sandbox, under);
    if (!sandbox) {
      program::put(stderr, program::name() + ": " +
                               std::string(protocol::kTwinNoSandboxLine));
      program::endLine(stderr);
    }
    if (instructions) {
      return countInstructions(pattern, *sizes, *seed, empty, runner,
                               countFile);
    }
    return timeSizes(pattern, *sizes, *seed, settings, runner);
  } catch (const timing::RunnerGone& gone) {
    throw std::runtime_error("the body's runner stopped: " +
                             std::string(gone.what()));
  }
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
