// A timing twin: the sort body of a sortbench program compiled with
// primitives that count nothing, measured warm and batched at every size
// of the sweep (or the sizes asked for), on inputs drawn from a seed (the
// one given, or one it picks and says), every result checked outside the
// clock against a sorted copy of its input. Its results go to
// sortbench-compare in the timing lines of the protocol; run whole under
// valgrind's cachegrind with --instructions, once with the body's sorts and
// once with --sorts=none, the difference of the two counts is the
// instructions of the sorts alone. With --explain it makes those two runs
// itself, per size, under cachegrind's cache and branch simulation, and
// says what one element of a sort costs.
//
//   <twin> [--samples S] [--size-time SECONDS] [--sizes LIST] [--min-n N]
//          [--max-n N] [--input NAME] [--seed S]
//          [--instructions [--sorts WHOSE] | --explain]
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "adversary.h"
#include "cachegrind.h"
#include "command_line.h"
#include "inputs.h"
#include "measure.h"
#include "monotonic_clock.h"
#include "process.h"
#include "program.h"
#include "program_identity.h"
#include "size_line.h"
#include "size_options.h"
#include "sort_kernel.h"
#include "sweep_format.h"
#include "text.h"
#include "tool.h"
#include "twin_lines.h"
#include "version_text.h"

namespace {

// Under --instructions, each size counts the sorts of about this many
// values (at least one sort): enough inputs for an average, few enough for
// cachegrind's pace.
constexpr int64_t kCountedValues = int64_t{1} << 14;

// The values of --sorts, of one length: the body's sorts, or empty ones.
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
     "make the sorts to be counted under valgrind's\ncachegrind instead of "
     "timing them"},
    {"sorts", 0, "WHOSE",
     "with --instructions: body (the default), or none\nfor an empty sort "
     "called in place of the body's on\nthe same inputs"},
    {"explain", 0, "",
     "run this twin under valgrind's cachegrind, per\nsize once with the "
     "body's sorts and once with\nempty ones, and write what one element "
     "costs:\ninstructions, branches, mispredicted branches,\nfirst-level "
     "data and last-level misses"},
    cli::kHelp,
    cli::kVersion,
};

// Whether text is word, every character compared, with no early exit: the
// two values of --sorts cost the same instructions to read, so that the
// runs of the two differ in their sorts alone.
bool sameWord(std::string_view text, std::string_view word) {
  size_t differ = text.size() ^ word.size();
  for (size_t i = 0; i < word.size(); ++i) {
    differ |= static_cast<size_t>(
        static_cast<unsigned char>(i < text.size() ? text[i] : 0) ^
        static_cast<unsigned char>(word[i]));
  }
  return differ == 0;
}

void say(const std::string& line) {
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

// The inputs of size N of the pattern, drawn from seed: for the
// adversary, its one input against this body.
timing::Inputs inputsOf(inputs::Pattern pattern, int64_t N, uint64_t seed) {
  if (pattern == inputs::Pattern::kAdversary) {
    return timing::Inputs(adversaryInput(static_cast<int32_t>(N)), N);
  }
  return timing::Inputs(pattern, N, seed);
}

// A seed from the system's source of randomness.
uint64_t pickedSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// The sort that --sorts=none calls in place of the body's: nothing but
// the call, made through the same pointer.
[[gnu::noinline]] void emptySort(int32_t* /*a*/, int32_t /*N*/) {
  asm volatile("");
}
using SortFunction = void (*)(int32_t*, int32_t);

// Makes, per size, the sorts that cachegrind counts: the inputs, their
// copies, the calls of sort (the body's, or the empty one), the sorted
// copies and the check of each result, the same work in both runs but for
// the calls. Cachegrind counts every instruction of the process from its
// first to its last: valgrind 3.19 has no cachegrind.h and its cachegrind
// handles no client request of its own, so nothing the body runs can turn
// its count off, as CALLGRIND_TOGGLE_COLLECT does callgrind's. (The core's
// VALGRIND_NON_SIMD_CALL, which every tool has, runs a function on the
// real processor, uncounted: work hidden there is seen only by the
// timing.) The run of empty sorts is subtracted whole.
int countInstructions(inputs::Pattern pattern,
                      const std::vector<int64_t>& sizes, uint64_t seed,
                      bool empty) {
  // Through a pointer the compiler cannot see through, so that the body's
  // calls and the empty ones are made alike, chosen by an index rather
  // than a branch, so that the two runs take the same instructions here.
  const SortFunction sortsOf[] = {sortBody, emptySort};
  volatile SortFunction call = sortsOf[static_cast<int>(empty)];
  say(protocol::twinSeedLine(seed));
  for (const int64_t N : sizes) {
    timing::Inputs inputs = inputsOf(pattern, N, seed);
    const int64_t sorts =
        std::max<int64_t>(1, kCountedValues / std::max<int64_t>(N, 1));
    std::vector<int32_t> work(static_cast<size_t>(sorts * N));
    std::vector<int32_t> sorted(work.size());
    for (int64_t i = 0; i < sorts; ++i) {
      inputs.next(work.data() + i * N, sorted.data() + i * N);
    }
    const auto n = static_cast<int32_t>(N);
    for (int64_t i = 0; i < sorts; ++i) call(work.data() + i * N, n);
    timing::Flaws flaws;
    for (int64_t i = 0; i < sorts; ++i) {
      int32_t* expected = sorted.data() + i * N;
      std::sort(expected, expected + N);
      timing::addFlaws(flaws, work.data() + i * N, expected, N);
    }
    const std::string wrong = timing::flawText(flaws);
    // The empty sorts leave their inputs as they were: only the body's
    // results are judged.
    say(wrong.empty() || empty ? protocol::instructionsLine(N, sorts)
                               : protocol::wrongResultLine(N, wrong));
  }
  return 0;
}

// The output file of a run under cachegrind, in its folder.
constexpr std::string_view kCachegrindOut = "cachegrind.out";

// Runs this twin under cachegrind with its cache and branch simulation,
// per size twice (--instructions, with the body's sorts and with empty
// ones, both on the inputs of seed), and writes the caches simulated, then
// per size what one element of a sort costs (or that a result was wrong).
// Status 1 when valgrind is missing or a run under it failed, 130 when
// interrupted.
int explain(std::string_view input, const std::vector<int64_t>& sizes,
            uint64_t seed) {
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
      request.program = valgrind;
      request.folder = work.newFolder();
      request.args =
          tools::cachegrindArguments(true, request.folder / kCachegrindOut);
      request.args.insert(
          request.args.end(),
          {self, "--instructions", "--input=" + std::string(input),
           "--sizes=" + std::to_string(N), "--seed=" + std::to_string(seed),
           "--sorts=" + std::string(sorts)});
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
      "[--max-n N] [--input NAME] [--seed S] [--instructions "
      "[--sorts WHOSE] | --explain]"};
  const std::string description =
      (kTimingTwin ? "The timing twin of the sort body "
                   : "The timing driver of the counted sort body ") +
      std::string(kSortBodyName) +
      (kTimingTwin ? ": the same body with primitives that\ncount nothing"
                   : ", for measuring what counting costs") +
      ". For each size it warms up, then times batches of\nsorts, each sort "
      "of an input drawn from the seed that the process has not\nsorted "
      "before (made outside the clock, like the sweep's), each batch long\n"
      "against the clock's resolution; after each batch it compares every "
      "result\nwith a sorted copy of its input. It writes a line per size "
      "for\nsortbench-compare, which runs it.";
  const std::string version = protocol::versionText(
      program::name(), program::kVersion, kSortBodyName, kTimingTwin);
  const tools::Help help{synopsis, description, kOptions,
                         "Exit status: 0, also when a result was wrong (its "
                         "line says so); 1 when standard\noutput could not "
                         "be written, or under --explain when valgrind is "
                         "missing\nor a run under it failed; 2 for bad "
                         "usage.\n",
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
  std::string input(inputs::kInputs[0].name);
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
    } else if (option->name == "sorts") {
      const bool none = sameWord(value, kNoSorts);
      const bool body = sameWord(value, kBodySorts);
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
  if (explained && instructions) {
    return cli::usageError(synopsis,
                           "--explain runs --instructions itself: give one");
  }
  if (!seed) seed = pickedSeed();
  if (explained) return explain(input, *sizes, *seed);
  if (instructions) return countInstructions(pattern, *sizes, *seed, empty);

  const double resolution =
      timing::clockResolution(monotonic_clock::nanoseconds);
  say(protocol::timingHeader(resolution * 1e-9));
  say(protocol::twinSeedLine(*seed));
  for (const int64_t N : *sizes) {
    timing::Inputs inputs = inputsOf(pattern, N, *seed);
    say(protocol::timingLine(
        timing::measureSize(N, inputs, resolution, settings, sortBody,
                            monotonic_clock::nanoseconds)));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
