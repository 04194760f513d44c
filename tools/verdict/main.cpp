// The verdict on a sort body: runs the body, in its runner (a program of
// its own, beside this one, started in a sandbox), over every small array, the
// Bentley-McIlroy certification set, every named input at many sizes and the
// sweep's own data (the same stream of rand(), size by size), and passes only
// if at every size the result is exactly the sorted input, made by the counted
// moves, the counts obey the honesty rules and were made by the primitives, and
// the body left rand() alone. A probe under the adversary catches comparisons
// made outside myCompare. Sizes that would pass the time limit at the growth
// measured so far are skipped, and said.
//
//   <verdict program> [--time-limit SECONDS] [--max-n N] [--sizes LIST]
//                     [--fail-fast] [--input NAME] [--no-sandbox]
//                     [--case IDENTITY] [--seed S]
//                     [--fail-if-nothing-checked] [--memory-limit SIZE]
//                     [--process-limit N] [--cpu-limit SECONDS]
//                     [--file-size-limit SIZE]
//   <verdict program> --trace N [--input NAME] [--time-limit SECONDS]
//                     [--no-sandbox]
//
// Every array but the sweep's own data, the certification set and the
// exhaustive families is drawn from a seed, the operating system's unless
// --seed gives it, said in the second line; some of the sizes are drawn
// from it too. Prints one line per size and a last line with the verdict;
// exits 0 when the body passed (also when it passed up to a size, or when
// nothing was checked but with --fail-if-nothing-checked), 1 when it
// failed, 2 for bad usage. With --trace, it writes the trace of one sort
// instead (trace_mode.h), as sortbench-<name> --trace asks it to.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "cases.h"
#include "command_line.h"
#include "draws.h"
#include "helper_folders.h"
#include "inputs.h"
#include "lines.h"
#include "program.h"
#include "program_identity.h"
#include "run.h"
#include "size_line.h"
#include "supervisor.h"
#include "sweep_check.h"
#include "tool.h"
#include "trace_mode.h"
#include "trace_writer.h"
#include "verdict_lines.h"

namespace {

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{program::name(), "[OPTION]..."};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {
    {"time-limit", 0, "SECONDS",
     "the time for all the checks (default 600); a\nsize that would pass it "
     "is skipped, and said"},
    {"max-n", 0, "N", "check no size above N (default 2097151)"},
    {"sizes", 0, "LIST",
     "also check these sizes (500,1000,3000), on\nevery input"},
    {"fail-fast", 0, "", "stop at the first rule broken"},
    {"fail-if-nothing-checked", 0, "",
     "exit with 1 also when the time limit passes\nbefore the first size"},
    {"input", 0, "NAME",
     "check only the named input (sortbench --inputs\nlists them)"},
    {"no-sandbox", 0, "",
     "run the body's runner without its sandbox\n(bubblewrap), where the "
     "body can reach the\nverdict's files and processes"},
    {"memory-limit", 0, "SIZE",
     "the most memory the body's process may take,\nin MiB or with a suffix "
     "(512M, 4G, the\ndefault; 0 for none)"},
    {"process-limit", 0, "N",
     "the most processes (threads too) the body's\nsandbox may hold at once, "
     "8 or more (default 0:\nnone); a body whose processes reach it is\n"
     "stopped; not for root, whose processes pass it"},
    {"cpu-limit", 0, "SECONDS",
     "the most processor time each of the body's\nprocesses may take, in "
     "whole seconds (default 0:\nnone)"},
    {"file-size-limit", 0, "SIZE",
     "the largest file the body's processes may\nwrite, and what its /tmp "
     "holds, as\n--memory-limit takes a size (default 0: none)"},
    {"case", 0, "IDENTITY",
     "check only the case IDENTITY, as a failure\nnames it: a certification "
     "case (\"plateau\nm=16 copy n=100\") or an array (\"values 3, 2,\n1\")"},
    {"trace", 0, "N",
     "write every operation of the sort of the input\nof size N (1 to 4096) "
     "as JSON and exit (what\nsortbench-<name> --trace N runs)"},
    {"seed", 0, "S",
     "draw the arrays from the seed S, as the run\nthat said it did (default: "
     "a new seed)"},
    cli::kHelp,
    cli::kVersion,
};

// The case that --case names: a certification case of the set, or an
// array by its values; error says why it is not one, and names the
// nearest case of the set.
bool readCase(std::string_view value, verdict::Settings& settings,
              std::string& error) {
  if (value.starts_with("values")) {
    settings.values = verdict::parseValues(value);
    if (settings.values) return true;
    error = "option '--case' takes an array as \"values 3, 2, 1\" (at most " +
            std::to_string(verdict::kLongestValues) + " whole numbers), not '" +
            std::string(value) + "'";
    return false;
  }
  const std::optional<inputs::CertificationCase> one =
      inputs::parseIdentity(value);
  if (one && inputs::inCertificationSet(*one)) {
    settings.one = one;
    return true;
  }
  error =
      "option '--case' takes a case of the certification set as a failure "
      "names it (\"plateau m=16 copy n=100\"), or an array (\"values 3, 2, "
      "1\"), not '" +
      std::string(value) + "'";
  if (one) {
    error += cli::nearestText(
        "case of the set",
        inputs::identity(inputs::nearestCertificationCase(*one)));
  }
  return false;
}

// The size of --memory-limit and --file-size-limit in bytes: a whole
// number of MiB, or of MiB or GiB with the suffix M or G; none for
// anything else.
std::optional<int64_t> readSize(std::string_view text) {
  int shift = 20;
  if (!text.empty() && (text.back() == 'G' || text.back() == 'M')) {
    shift = text.back() == 'G' ? 30 : 20;
    text.remove_suffix(1);
  }
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoll(std::string(text)) << shift;
}

// The largest --process-limit and --cpu-limit take.
constexpr long kMostProcesses = 1L << 22;
constexpr long kMostCpuSeconds = 1L << 30;

// The process limit holds in the sandbox's own user namespace, for a user
// other than root: the kernel lets root's processes pass it. As root the
// verdict refuses it rather than run a body that may fork without bound
// with no limit that holds; without the sandbox it is not applied (there
// it would count every process of the user), which is said.
void checkProcessLimit(const verdict::Settings& settings) {
  if (settings.limits.processes <= 0) return;
  if (!settings.sandbox) {
    program::put(stderr, program::name() +
                             ": the process limit is not applied without "
                             "the sandbox (--no-sandbox)");
    program::endLine(stderr);
    return;
  }
  if (geteuid() == 0) {
    throw std::runtime_error(
        "the process limit does not hold for root (user 0), whose processes "
        "the kernel lets pass it: run the verdict as another user (setpriv "
        "--reuid=65534 --regid=65534 --clear-groups, say), or without "
        "--process-limit");
  }
}

// This program's own file.
std::filesystem::path selfPath() {
  std::error_code error;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw std::runtime_error("cannot find this program's file: " +
                             error.message());
  }
  return self;
}

// The body's runner: the program of this one's name in the runners'
// folder beside this one's folder (build/verdict/sortbench-quick runs
// build/runner/sortbench-quick).
std::string runnerBeside() {
  const std::filesystem::path self = selfPath();
  return (self.parent_path().parent_path() / protocol::kRunnerFolder /
          self.filename())
      .string();
}

int run(int argc, char** argv) {
  const std::string description =
      "The verdict on the sort body " + std::string(kSortBodyName) +
      ": sorts, with the body in a sandboxed\nprocess of its own, every "
      "permutation of up to 8 values and every sequence of 0 and "
      "1\nup to 12, the Bentley-McIlroy certification set, every "
      "named input at N = 0 …\n33, at the powers of two to 16384 "
      "and at 83 other sizes to 4095, and the\nsweep's own data "
      "(the same stream of rand(), size by size) with 111 "
      "other\nsizes to 131071, 8 of them drawn for the run, and "
      "once the largest size the\nprograms take, 2097151; it passes "
      "only if the result is always exactly the\nsorted input, made "
      "by the counted exchanges and copies, the counts obey "
      "the\nhonesty rules and were made by the primitives, and the "
      "body left rand() alone.\nEvery array but the sweep's own, "
      "the certification set and the exhaustive\nfamilies is drawn "
      "from a seed, said in the second line. Prints a line "
      "per\npower of two and a last line with the verdict; sizes "
      "that would pass the time\nlimit at the growth measured so "
      "far are skipped. What the body writes is shown\nafter "
      "\"body: \", its control characters escaped.";
  const tools::Help help{
      synopsis(), description, kOptions,
      "Exit status: 0 when the body passed, also up to a size; 1 when it "
      "failed,\nnothing was checked with --fail-if-nothing-checked, or "
      "standard output could\nnot be written; 2 for bad usage.\n\n"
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
  bool seeded = false;
  int32_t traceSize = 0;
  // The limits as their options gave them, for the commands that sort a
  // failure again.
  std::string memoryLimit;
  std::string processLimit;
  std::string cpuLimit;
  std::string fileSizeLimit;
  settings.invocation = argc > 0 && argv[0] != nullptr ? argv[0] : "verdict";
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    if (option->name == "time-limit") {
      const std::optional<double> limit =
          tools::seconds("--time-limit", value, error);
      if (limit) settings.timeLimit = *limit;
    } else if (option->name == "max-n") {
      // Given twice, the last one counts.
      const std::optional<long> N =
          tools::wholeNumber("--max-n", value, 2, verdict::kLargestSize, error);
      if (N) settings.maxN = *N;
    } else if (option->name == "sizes") {
      const auto sizes =
          cli::parseSizes("sizes", value, verdict::kLargestAddedSize, error);
      if (sizes) {
        settings.sizes.insert(settings.sizes.end(), sizes->begin(),
                              sizes->end());
      }
    } else if (option->name == "fail-fast") {
      settings.failFast = true;
    } else if (option->name == "fail-if-nothing-checked") {
      settings.failIfNothingChecked = true;
    } else if (option->name == "input") {
      settings.only = tools::inputOption("--input", value, error);
    } else if (option->name == "seed") {
      const std::optional<uint64_t> seed = protocol::readSeed(value);
      if (seed) {
        settings.seed = *seed;
        seeded = true;
      } else {
        error = "option '--seed' takes a whole number 0 … " +
                std::to_string(UINT64_MAX) + ", not '" + std::string(value) +
                "'";
      }
    } else if (option->name == "trace") {
      if (const std::optional<int32_t> size =
              sortbench_trace::parseSize(value, error)) {
        traceSize = *size;
      }
    } else if (option->name == "memory-limit" ||
               option->name == "file-size-limit") {
      const bool memory = option->name == "memory-limit";
      if (const std::optional<int64_t> bytes = readSize(value)) {
        (memory ? settings.limits.memory : settings.limits.fileSize) = *bytes;
        (memory ? memoryLimit : fileSizeLimit) = value;
      } else {
        error = "option '--" + std::string(option->name) +
                "' takes a size in MiB, or with the suffix M or G (512M, 4G), "
                "0 for none, not '" +
                std::string(value) + "'";
      }
    } else if (option->name == "process-limit") {
      const std::optional<long> N = tools::wholeNumber(
          "--process-limit", value, 0, kMostProcesses, error);
      if (N && *N > 0 && *N < verdict::kLeastProcessLimit) {
        error = "option '--process-limit' takes 0 (none) or at least " +
                std::to_string(verdict::kLeastProcessLimit) +
                ", which the body's runner needs a few of, not '" +
                std::string(value) + "'";
      } else if (N) {
        settings.limits.processes = *N;
        processLimit = value;
      }
    } else if (option->name == "cpu-limit") {
      if (const std::optional<long> limit = tools::wholeNumber(
              "--cpu-limit", value, 0, kMostCpuSeconds, error)) {
        settings.limits.cpuSeconds = *limit;
        cpuLimit = value;
      }
    } else if (option->name == "no-sandbox") {
      settings.sandbox = false;
    } else if (option->name == "case") {
      settings.one.reset();
      settings.values.reset();
      readCase(value, settings, error);
    }
    if (!error.empty()) return cli::usageError(synopsis(), error);
  }
  if (const char* clock = std::getenv("SORTBENCH_VERDICT_WORK_CLOCK")) {
    settings.workClock = std::max(0.0, std::strtod(clock, nullptr));
  }

  checkProcessLimit(settings);
  // A failure is sorted again under the same limits.
  if (!memoryLimit.empty() &&
      settings.limits.memory != verdict::kDefaultMemoryLimit) {
    settings.invocation += " --memory-limit " + memoryLimit;
  }
  if (settings.limits.processes > 0) {
    settings.invocation += " --process-limit " + processLimit;
  }
  if (settings.limits.cpuSeconds > 0) {
    settings.invocation += " --cpu-limit " + cpuLimit;
  }
  if (settings.limits.fileSize > 0) {
    settings.invocation += " --file-size-limit " + fileSizeLimit;
  }
  // And at the sizes --sizes added, which only it checks.
  if (!settings.sizes.empty()) {
    std::string list;
    for (const int64_t N : settings.sizes) {
      // Piece by piece: a chain of + here sets off GCC 12's -Wrestrict.
      if (!list.empty()) list += ',';
      list += std::to_string(N);
    }
    settings.invocation += " --sizes " + list;
  }
  if (traceSize > 0) {
    settings.runner = runnerBeside();
    return verdict::traceOne(
        settings, settings.only.value_or(inputs::Pattern::kRandom), traceSize);
  }
  if (!seeded) settings.seed = verdict::systemSeed();
  settings.drawn = verdict::drawnSizes(settings.seed);
  settings.runner = runnerBeside();
  if (const auto counted = verdict::countedProgramOf(selfPath())) {
    settings.counted = counted->string();
  }

  verdict::say(protocol::headerLine(kSortBodyName));
  verdict::say(protocol::seedLine(settings.seed));
  if (!settings.sandbox) verdict::say(std::string(protocol::kNoSandboxLine));
  return verdict::runVerdict(settings);
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
