// A timing twin: the sort body of a sortbench program compiled with
// primitives that count nothing, measured warm and batched at every size
// of the sweep (or the sizes asked for), every sorted copy checked outside
// the clock. Its results go to sortbench-compare in the timing lines of the
// protocol; under valgrind's callgrind (--instructions) it counts the
// instructions of the sorts alone.
//
//   <twin> [--samples S] [--size-time SECONDS] [--sizes LIST] [--min-n N]
//          [--max-n N] [--input NAME] [--instructions]
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "adversary.h"
#include "command_line.h"
#include "inputs.h"
#include "measure.h"
#include "monotonic_clock.h"
#include "program.h"
#include "program_identity.h"
#include "size_options.h"
#include "sort_kernel.h"
#include "sweep_format.h"
#include "tool.h"
#include "twin_lines.h"
#include "version_text.h"

#ifdef SORTBENCH_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#else
// Without valgrind's header the client requests do nothing, as they do
// outside valgrind.
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

// Under --instructions, each size counts the sorts of about this many
// values (at least one sort): enough inputs for an average, few enough for
// callgrind's pace.
constexpr int64_t kCountedValues = int64_t{1} << 14;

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
    {"instructions", 0, "",
     "count the instructions of the sorts under\nvalgrind's callgrind instead "
     "of timing them"},
    cli::kHelp,
    cli::kVersion,
};

void say(const std::string& line) {
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

// The inputs of size N of the pattern: for the adversary, its one input
// against this body.
timing::Inputs inputsOf(inputs::Pattern pattern, int64_t N) {
  if (pattern == inputs::Pattern::kAdversary) {
    return timing::Inputs(adversaryInput(static_cast<int32_t>(N)), N);
  }
  return timing::Inputs(pattern, N);
}

// The sort that --instructions calls to count what calling costs: nothing
// but the call, made through the same pointer as the body's.
[[gnu::noinline]] void emptySort(int32_t* /*a*/, int32_t /*N*/) {
  asm volatile("");
}
using SortFunction = void (*)(int32_t*, int32_t);

// Makes calls of call, each on its own copy of size N in work, each
// between two toggles of callgrind's collection, then a dump named name:
// the same code for the body's sorts and for the empty ones.
[[gnu::noinline]] void countCalls(volatile SortFunction& call,
                                  std::vector<int32_t>& work, int64_t N,
                                  int64_t calls, const std::string& name) {
  const auto n = static_cast<int32_t>(N);
  for (int64_t i = 1; i <= calls; ++i) {
    CALLGRIND_TOGGLE_COLLECT;
    call(work.data() + i * N, n);
    CALLGRIND_TOGGLE_COLLECT;
  }
  CALLGRIND_DUMP_STATS_AT(name.c_str());
}

// Counts, under callgrind, per size: calls of an empty sort, in one dump,
// then as many sorts of the body, each of an input no earlier sort of the
// process saw, in another; the difference is the body's alone.
int countInstructions(inputs::Pattern pattern,
                      const std::vector<int64_t>& sizes) {
  if (RUNNING_ON_VALGRIND == 0) {
    std::cerr << program::name()
              << ": --instructions counts under valgrind --tool=callgrind "
                 "--collect-atstart=no"
#ifndef SORTBENCH_HAVE_CALLGRIND
                 ", and this program was built without valgrind's "
                 "callgrind.h (Debian package valgrind)"
#endif
              << "\n";
    return tools::kBadUsage;
  }
  // Through a pointer the compiler cannot see through, so that the body's
  // calls and the empty ones are made alike.
  volatile SortFunction call = emptySort;
  for (const int64_t N : sizes) {
    timing::Inputs inputs = inputsOf(pattern, N);
    const int64_t sorts =
        std::max<int64_t>(1, kCountedValues / std::max<int64_t>(N, 1));
    // The first sort, of an input of its own, keeps first-call costs out
    // of the count.
    std::vector<int32_t> work(static_cast<size_t>((sorts + 1) * N));
    std::vector<uint64_t> hashes;
    for (int64_t i = 0; i <= sorts; ++i) {
      hashes.push_back(inputs.next(work.data() + i * N));
    }
    call = sortBody;
    call(work.data(), static_cast<int32_t>(N));
    call = emptySort;
    countCalls(call, work, N, sorts, protocol::emptySortsDumpName(N));
    call = sortBody;
    countCalls(call, work, N, sorts, protocol::instructionsDumpName(N));
    call = emptySort;
    std::string wrong;
    for (int64_t i = 0; i <= sorts && wrong.empty(); ++i) {
      wrong = timing::wrongResult(work.data() + i * N, N,
                                  hashes[static_cast<size_t>(i)]);
    }
    say(wrong.empty() ? protocol::instructionsLine(N, sorts)
                      : protocol::wrongResultLine(N, wrong));
  }
  return 0;
}

int run(int argc, char** argv) {
  const cli::Synopsis synopsis{
      program::name(),
      "[--samples S] [--size-time SECONDS] [--sizes LIST] [--min-n N] "
      "[--max-n N] [--input NAME] [--instructions]"};
  const std::string description =
      (kTimingTwin ? "The timing twin of the sort body "
                   : "The timing driver of the counted sort body ") +
      std::string(kSortBodyName) +
      (kTimingTwin ? ": the same body with primitives that\ncount nothing"
                   : ", for measuring what counting costs") +
      ". For each size it warms up, then times batches of\nsorts, each sort "
      "of an input the process has not sorted before (made\noutside the "
      "clock, like the sweep's), each batch long against the clock's\n"
      "resolution; after each batch it checks every result. It writes a line "
      "per\nsize for sortbench-compare, which runs it.";
  const std::string version = protocol::versionText(
      program::name(), program::kVersion, kSortBodyName, kTimingTwin);
  const tools::Help help{synopsis, description, kOptions,
                         "Exit status: 0, also when a result was wrong (its "
                         "line says so); 1 when standard\noutput could not "
                         "be written; 2 for bad usage.\n",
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
    } else if (tools::isSizeOption(option->name)) {
      tools::readSizeOption(option->name, value, choice, error);
    } else if (option->name == "input") {
      pattern = tools::inputOption("--input", value, error).value_or(pattern);
    }
    if (!error.empty()) return cli::usageError(synopsis, error);
  }
  std::string noSize;
  const auto sizes = tools::chosenSizes(choice, noSize);
  if (!sizes) return cli::usageError(synopsis, noSize);
  if (instructions) return countInstructions(pattern, *sizes);

  const double resolution =
      timing::clockResolution(monotonic_clock::nanoseconds);
  say(protocol::timingHeader(resolution * 1e-9));
  for (const int64_t N : *sizes) {
    timing::Inputs inputs = inputsOf(pattern, N);
    say(protocol::timingLine(
        timing::measureSize(N, inputs, resolution, settings, sortBody,
                            monotonic_clock::nanoseconds)));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
