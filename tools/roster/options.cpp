/*
 * Turns the command line into an Options and decides whether the program goes on. parseOptions
 * first applies the options one by one, stopping at the first bad value, then checks those that
 * depend on each other, then tests the output files, and last fills in the defaults for jobs and
 * cache. That order matters: the default cache depends on the output paths, and a --task run
 * returns before the checks meant for a whole roster. The tables at the top supply both the parser
 * and the help text.
 */
#include "options.h"

#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "files.h"
#include "size_options.h"
#include "tool.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

const cli::Synopsis kSynopsis{kTool, "SUBMISSION... [OPTION]..."};
// Each entry is a long name, a one-letter form or 0, the name of its value or "" for a flag, and
// the help text with its line breaks. parseOptions compares these names as strings, so an entry
// added here needs a branch there, or it is accepted and has no effect. The defaults quoted in the
// texts are plain words: change them along with the values they describe.
constexpr cli::Option kOptions[] = {
    {"jobs", 'j', "N",
     "build and judge N submissions at once\n(default: the cores it may run "
     "on)"},
    {"no-sanitize", 0, "",
     "build the submissions without the check's\nsanitizers (faster, misses "
     "memory errors)"},
    {"no-sandbox", 0, "",
     "build and run the submissions outside their\nsandbox (bubblewrap), "
     "where they can reach\neverything the roster can; the table says so"},
    {"time-limit", 0, "SECONDS",
     "the time of a submission's verdict (default\n60); its build has as "
     "long, and at least\n5 minutes"},
    {"memory-limit", 0, "SIZE",
     "the address space of a submission's process,\nin MiB or with a suffix "
     "(512M, 2G, the default)"},
    {"cpu-limit", 0, "SECONDS",
     "processor seconds of a submission's process\n(default 120)"},
    {"file-size-limit", 0, "SIZE",
     "the largest file a submission's process may\nwrite (default 256M)"},
    {"process-limit", 0, "N", "processes of a submission at once (default 64)"},
    {"max-n", 0, "N", "check no size above N (the verdict's --max-n)"},
    {"seed", 0, "S", "draw every verdict's arrays from the seed S"},
    {"cache", 0, "FOLDER",
     "keep the builds and results in FOLDER (default\n.sortbench-roster "
     "beside the first output file,\nor in the current folder)"},
    {"csv", 0, "", "write the table as CSV instead of markdown"},
    {"json", 0, "", "write the roster as JSON instead of markdown"},
    {"junit", 0, "FILE",
     "also write JUnit XML: a test case per\nsubmission and rule"},
    {"html", 0, "FILE",
     "also write the roster page: the table and a\nsection per submission"},
    {"time", 0, "REFERENCE",
     "also time each passed submission against\nREFERENCE (a body or a "
     "built program)"},
    {"sizes", 0, "LIST", "time at these sizes (1024,4096,65536)"},
    {"slurm", 0, "", "run the tasks as one Slurm job array"},
    {"slurm-args", 0, "ARGS", "pass ARGS to sbatch (partition, time, account)"},
    {"resume", 0, "", "gather what an earlier --slurm run left"},
    {"task", 0, "FOLDER", "run the one task in FOLDER (used by the roster)"},
    cli::kHelp,
    cli::kVersion,
};
const tools::Help kHelp{
    kSynopsis,
    "Grades a roster of sort bodies. Each SUBMISSION is a .cpp body, a "
    "folder\nholding one .cpp body and its headers, or a folder of such "
    "submissions\n(one per entry, named by it). The code that holds no body "
    "is configured\nand built once; then, N at a time, each submission's "
    "program, timing twin\nand verdict are built and its verdict run, both "
    "in a sandbox of\nbubblewrap's (no network, the system read-only, a "
    "folder of its own and\nnothing else, limits on memory, processor time, "
    "file size and processes).\nA table of one row per submission follows "
    "on standard output: passed, or\nFAILED with the first rule broken, does "
    "not compile, or the limit that\nstopped it. Results are kept in the "
    "cache by the hash of each submission's\nfiles and the options: a "
    "second run judges only what changed.\nA symbolic link, or a "
    "submission folder holding one, is skipped, never\nfollowed.",
    kOptions,
    "As root, each submission's task runs as user nobody, under whom the "
    "process\nlimit holds; every folder above the cache must let it pass.\n"
    "Exit status: 0 when the roster was graded (whatever the verdicts); 1 "
    "when\nit could not be, or an output could not be written; 2 for bad "
    "usage;\n130 when interrupted.\n"};

// Upper bounds for the whole-number options; kMostJobs also keeps the value within an int, to
// which parseOptions casts it.
constexpr long kMostJobs = 4096;
constexpr long kMostProcesses = 1000000;
constexpr long kMostCpuSeconds = 1000000000;
// The verdict's own bound on a size.
constexpr long kLargestN = 2097151;

std::string sizeError(std::string_view option, std::string_view value) {
  return "option '--" + std::string(option) +
         "' takes a size in MiB, or with the suffix M or G (512M, 2G), not '" +
         std::string(value) + "'";
}

}  // namespace

std::optional<int64_t> readLimitSize(std::string_view text) {
  // A plain number is in MiB, a shift of 20 bits: "512" and "512M" both give 512 << 20 =
  // 536870912, and "2G" gives 2 << 30 = 2147483648.
  int shift = 20;
  if (!text.empty() && (text.back() == 'G' || text.back() == 'M')) {
    shift = text.back() == 'G' ? 30 : 20;
    text.remove_suffix(1);
  }
  // Nine digits at most keep the shift from overflowing: 999999999 << 30 is about 1.07e18, below
  // the 9.22e18 that int64_t holds. A suffix alone, such as "G", leaves nothing and is refused
  // too.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t units = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    units = units * 10 + (c - '0');
  }
  // Zero is refused, not read as "no limit".
  if (units == 0) return std::nullopt;
  return units << shift;
}

std::string defaultCache(const Options& options) {
  // The JUnit file is asked before the HTML page, so with both given the cache lies beside the
  // first. The path is made absolute because a bare "out.xml" has no parent folder of its own.
  // Call this only once both options are read.
  for (const std::string* output : {&options.junit, &options.html}) {
    if (!output->empty()) {
      return (fs::absolute(*output).parent_path() / ".sortbench-roster")
          .string();
    }
  }
  return ".sortbench-roster";
}

// An empty result means go on with options; a number is the exit status to return at once, in
// which case options may be only partly filled in.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  const auto parsed =
      tools::readCommandLine(argc, argv, kHelp, program::kVersion);
  if (!parsed) return parsed.error();
  // Collects what --sizes gives across the loop; it moves into options only after the check that
  // --time came with it.
  tools::SizeChoice sizeChoice;
  for (const auto& [option, value] : parsed->options) {
    // Fresh for each option: a branch reports a bad value by filling it in, and the one test at
    // the loop's end turns that into a usage error. An option given twice keeps its last value.
    std::string error;
    const std::string_view name = option->name;
    if (name == "jobs") {
      // The lower bound of 1 leaves 0 free to mean that -j was not given, which the default
      // further down tests for.
      if (const auto jobs =
              tools::wholeNumber("-j", value, 1, kMostJobs, error)) {
        options.jobs = static_cast<int>(*jobs);
      }
    } else if (name == "no-sanitize") {
      options.sanitize = false;
    } else if (name == "no-sandbox") {
      options.sandbox = false;
    } else if (name == "time-limit") {
      if (const auto limit = tools::seconds("--time-limit", value, error)) {
        options.timeLimit = *limit;
      }
    } else if (name == "memory-limit" || name == "file-size-limit") {
      // Both sizes share the reading and the message; name then picks the field, and a value that
      // cannot be read leaves both untouched.
      const std::optional<int64_t> bytes = readLimitSize(value);
      if (!bytes) error = sizeError(name, value);
      if (bytes && name == "memory-limit") options.limits.memory = *bytes;
      if (bytes && name == "file-size-limit") options.limits.fileSize = *bytes;
    } else if (name == "cpu-limit") {
      if (const auto seconds = tools::wholeNumber("--cpu-limit", value, 1,
                                                  kMostCpuSeconds, error)) {
        options.limits.cpuSeconds = *seconds;
      }
    } else if (name == "process-limit") {
      if (const auto processes = tools::wholeNumber("--process-limit", value, 1,
                                                    kMostProcesses, error)) {
        options.limits.processes = *processes;
      }
    } else if (name == "max-n") {
      if (const auto n =
              tools::wholeNumber("--max-n", value, 2, kLargestN, error)) {
        options.maxN = *n;
      }
    } else if (name == "seed") {
      // The seed is stored as the text typed, not converted; what is checked here is that it holds
      // no character but digits and is at most 20 long.
      if (value.find_first_not_of("0123456789") != std::string::npos ||
          value.size() > 20) {
        error = "option '--seed' takes a whole number, not '" + value + "'";
      }
      options.seed = value;
    } else if (name == "cache") {
      options.cache = value;
    } else if (name == "csv") {
      options.csv = true;
    } else if (name == "json") {
      options.json = true;
    } else if (name == "junit") {
      options.junit = value;
    } else if (name == "html") {
      options.html = value;
    } else if (name == "time") {
      options.reference = value;
    } else if (name == "sizes") {
      tools::readSizeOption(name, value, sizeChoice, error);
    } else if (name == "slurm") {
      options.slurm = true;
    } else if (name == "slurm-args") {
      options.slurmArgs = value;
    } else if (name == "resume") {
      options.resume = true;
    } else if (name == "task") {
      options.task = value;
    }
    if (!error.empty()) return cli::usageError(kSynopsis, error);
  }
  options.submissions = parsed->operands;
  // A task process takes its work from its folder, so a submission beside --task is an error.
  // Returning here skips the roster's checks and defaults: jobs and cache keep whatever they had.
  if (!options.task.empty()) {
    if (!options.submissions.empty()) {
      return cli::usageError(
          kSynopsis, cli::unexpectedArgument(options.submissions.front()));
    }
    return std::nullopt;
  }
  // --resume may come without submissions, since it gathers what an earlier run left.
  if (options.submissions.empty() && !options.resume) {
    return cli::usageError(kSynopsis, "no submission given");
  }
  if (options.csv && options.json) {
    return cli::usageError(kSynopsis,
                           "--csv and --json both take standard "
                           "output: give one");
  }
  // Compares the places and not the spelling, so two ways of writing one path are caught; the page
  // would otherwise replace the JUnit file.
  if (!options.junit.empty() && !options.html.empty() &&
      tools::samePlace(options.junit, options.html)) {
    return cli::usageError(kSynopsis, "--junit and --html name the same file");
  }
  // Refused, not ignored: without a reference nothing is timed, and the sizes would silently do
  // nothing.
  if (!sizeChoice.sizes.empty() && options.reference.empty()) {
    return cli::usageError(kSynopsis,
                           "--sizes times against --time's "
                           "reference: give --time too");
  }
  if (!options.slurmArgs.empty() && !options.slurm) {
    return cli::usageError(kSynopsis, "--slurm-args needs --slurm");
  }
  options.sizes = std::move(sizeChoice.sizes);
  // What would make an output fail is found now, not after the builds.
  for (const std::string* output : {&options.junit, &options.html}) {
    if (output->empty()) continue;
    // An empty text means the target can be written. A problem is said without the synopsis, as
    // the usage itself was right, but ends with the same status as bad usage.
    if (const std::string problem = tools::targetProblem(*output);
        !problem.empty()) {
      std::cerr << kTool << ": " << *output << " " << problem << "\n";
      return tools::kBadUsage;
    }
  }
  if (options.jobs == 0) {
    // The cores this process may run on (taskset, a Slurm allocation), not
    // all the machine's.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Under "taskset -c 0-3" this counts 4, whatever the machine has. The call can fail, for
    // instance where the kernel's mask is larger than cpu_set_t; the count is then 0 and the
    // roster runs one task at a time.
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : 0;
    options.jobs = cores > 0 ? cores : 1;
  }
  // Last, because the default is derived from the output paths read above.
  if (options.cache.empty()) options.cache = defaultCache(options);
  return std::nullopt;
}

}  // namespace roster
