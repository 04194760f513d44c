// The verdict on a sort body: runs the linked body over the Bentley-McIlroy
// certification set, over every named input up to a size, and over the
// sweep's own data (the same stream of rand(), size by size), and passes
// only if at every size the result is exactly the sorted input, made by
// the counted moves, the counts obey the honesty rules and were made by
// the primitives, and the body left rand() alone. A probe under the
// adversary catches comparisons made outside myCompare. Sizes that would
// pass the time limit at the growth measured so far are skipped, and said.
//
//   <verdict program> [--time-limit SECONDS] [--max-n N] [--fail-fast]
//                     [--input NAME] [--case IDENTITY]
//
// Prints one line per size and a last line with the verdict; exits 0 when
// the body passed (also when it passed up to a size), 1 when it failed, 2
// for bad usage.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "command_line.h"
#include "guards.h"
#include "inputs.h"
#include "program.h"
#include "program_identity.h"
#include "protocol.h"
#include "run.h"
#include "tool.h"

namespace {

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{program::name(), "[OPTION]..."};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {
    {"time-limit", 0, "SECONDS",
     "the time for all the checks (default 600); a\nsize that would pass it "
     "is skipped, and said"},
    {"max-n", 0, "N", "check no size above N (default 1048576)"},
    {"fail-fast", 0, "", "stop at the first rule broken"},
    {"input", 0, "NAME",
     "check only the named input (sortbench --inputs\nlists them)"},
    {"case", 0, "IDENTITY",
     "check only the certification case IDENTITY,\nas a failure names it "
     "(\"plateau m=16 copy n=100\")"},
    cli::kHelp,
    cli::kVersion,
};

int run(int argc, char** argv) {
  const std::string description =
      "The verdict on the sort body " + std::string(kSortBodyName) +
      ": runs it over the Bentley-McIlroy\ncertification set, over every "
      "named input up to N = 16384 and over the\nsweep's own data (the same "
      "stream of rand(), size by size), and passes only if,\nat every size, "
      "the result is exactly the sorted input, made by the counted\nexchanges "
      "and copies, the counts obey the honesty rules and were made by the\n"
      "primitives, and the body left rand() alone. Prints a line per size and "
      "a last\nline with the verdict; sizes that would pass the time limit at "
      "the growth\nmeasured so far are skipped.";
  const tools::Help help{
      synopsis(), description, kOptions,
      "Exit status: 0 when the body passed, also up to a size; 1 when it "
      "failed or\nstandard output could not be written; 2 for bad usage.\n\n"
      "More: README.md in the source tree, installed in "
      "share/doc/sortbench.\n"};
  const auto parsed =
      tools::readCommandLine(argc, argv, help, program::kVersion);
  if (!parsed) return parsed.error();
  if (!parsed->operands.empty()) {
    return cli::usageError(synopsis(),
                           cli::unexpectedArgument(parsed->operands[0]));
  }
  verdict::Settings settings;
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    if (option->name == "time-limit") {
      const std::optional<double> limit =
          tools::seconds("--time-limit", value, error);
      if (limit) settings.timeLimit = *limit;
    } else if (option->name == "max-n") {
      const std::optional<long> N =
          tools::wholeNumber("--max-n", value, 2, settings.maxN, error);
      if (N) settings.maxN = *N;
    } else if (option->name == "fail-fast") {
      settings.failFast = true;
    } else if (option->name == "input") {
      settings.only = tools::inputOption("--input", value, error);
    } else if (option->name == "case") {
      settings.one = inputs::parseIdentity(value);
      if (!settings.one) {
        error =
            "option '--case' takes a certification case as a failure "
            "names it (\"plateau m=16 copy n=100\"), not '" +
            value + "'";
      }
    }
    if (!error.empty()) return cli::usageError(synopsis(), error);
  }

  if (const char* clock = std::getenv("SORTBENCH_VERDICT_WORK_CLOCK")) {
    settings.workClock = std::max(0.0, std::strtod(clock, nullptr));
  }

  verdict::installGuards();
  verdict::say(protocol::headerLine(kSortBodyName));
  return verdict::runVerdict(settings);
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
