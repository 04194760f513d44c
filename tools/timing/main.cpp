// A timing twin: the sort body of a sortbench program compiled with
// primitives that count nothing, measured warm and batched at every size
// of the sweep. Its results go to sortbench-compare in the timing lines of
// the protocol; under valgrind's callgrind (--instructions) it counts the
// instructions of the sorts alone.
//
//   <twin> [--samples S] [--size-time SECONDS] [--size N] [--input NAME]
//          [--instructions]
#include <bit>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "adversary.h"
#include "command_line.h"
#include "inputs.h"
#include "measure.h"
#include "program.h"
#include "program_identity.h"
#include "protocol.h"
#include "sort_kernel.h"
#include "sweep_format.h"
#include "tool.h"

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

int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr cli::Option kOptions[] = {
    {"samples", 's', "S", "samples of each size, at most (default 30)"},
    {"size-time", 0, "SECONDS",
     "enough samples of a size once they took this\nlong (default 0.01)"},
    {"size", 0, "N", "measure only the size N of the sweep"},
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

// The pool of size N of the pattern: for the adversary, its one input
// against this body.
std::vector<int32_t> poolOf(inputs::Pattern pattern, int64_t N) {
  if (pattern == inputs::Pattern::kAdversary) {
    return adversaryInput(static_cast<int32_t>(N));
  }
  return timing::makePool(pattern, N);
}

// Counts, under callgrind, the instructions of a few sorts of each size:
// one dump per size, named by protocol::instructionsDumpName().
int countInstructions(inputs::Pattern pattern) {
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
  for (int k = 0; k < sweep::kPasses; ++k) {
    const int64_t N = sweep::sizeOfPass(k);
    std::vector<int32_t> pool = poolOf(pattern, N);
    const int64_t sorts = std::min(static_cast<int64_t>(pool.size()) / N,
                                   std::max<int64_t>(1, kCountedValues / N));
    const auto n = static_cast<int32_t>(N);
    std::vector<int32_t> warm(pool.begin(), pool.begin() + N);
    sortBody(warm.data(), n);  // first-call costs stay out of the count
    for (int64_t i = 0; i < sorts; ++i) {
      CALLGRIND_TOGGLE_COLLECT;
      sortBody(pool.data() + i * N, n);
      CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_DUMP_STATS_AT(protocol::instructionsDumpName(N).c_str());
    say(protocol::instructionsLine(N, sorts));
  }
  return 0;
}

int run(int argc, char** argv) {
  const cli::Synopsis synopsis{
      program::name(),
      "[--samples S] [--size-time SECONDS] [--size N] [--input NAME] "
      "[--instructions]"};
  const std::string description =
      (kTimingTwin ? "The timing twin of the sort body "
                   : "The timing driver of the counted sort body ") +
      std::string(kSortBodyName) +
      (kTimingTwin ? ": the same body with primitives that\ncount nothing"
                   : ", for measuring what counting costs") +
      ". For each size "
      "of the sweep it makes a pool of different inputs\nlike the sweep's, "
      "warms up, and times batches of sorts of fresh copies of\nthem, each "
      "batch long against the clock's resolution; it writes a line per\nsize "
      "for sortbench-compare, which runs it.";
  const std::string version = protocol::versionText(
      program::name(), program::kVersion, kSortBodyName, kTimingTwin);
  const tools::Help help{synopsis, description, kOptions,
                         "Exit status: 0; 1 when standard output could not "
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
  int64_t only = 0;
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
    } else if (option->name == "size") {
      const std::optional<long> size = tools::wholeNumber(
          "--size", value, 2, sweep::sizeOfPass(sweep::kPasses - 1), error);
      if (size && std::popcount(static_cast<unsigned long>(*size)) != 1) {
        error = "option '--size' takes a size of the sweep (2, 4, ..., " +
                std::to_string(sweep::sizeOfPass(sweep::kPasses - 1)) +
                "), not '" + value + "'";
      }
      if (size) only = *size;
    } else if (option->name == "input") {
      pattern = tools::inputOption("--input", value, error).value_or(pattern);
    }
    if (!error.empty()) return cli::usageError(synopsis, error);
  }
  if (instructions) return countInstructions(pattern);

  const double resolution = timing::clockResolution(monotonicNanoseconds);
  say(protocol::timingHeader(resolution * 1e-9));
  for (int k = 0; k < sweep::kPasses; ++k) {
    const int64_t N = sweep::sizeOfPass(k);
    if (only != 0 && N != only) continue;
    say(protocol::timingLine(timing::measureSize(N, poolOf(pattern, N),
                                                 resolution, settings, sortBody,
                                                 monotonicNanoseconds)));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
