// sortbench: sweeps N over 2, 4, ..., 2^20 (or the sizes of --sizes),
// times mySort() on fresh pseudo-random data of each size, writes the counts
// and growth references to data.csv, prints a statistics block per size and
// checks every result.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adversary.h"
#include "command_line.h"
#include "inputs.h"
#include "program.h"
#include "program_identity.h"
#include "reports.h"
#include "sort_kernel.h"
#include "sweep_data.h"
#include "sweep_format.h"
#include "trace_writer.h"
#include "version_text.h"

namespace {

// What answerArguments() returns when the command line asks for the sweep.
constexpr int kNoSweep = -1;

// The definitions of --inputs start in this column.
constexpr size_t kInputColumn = 15;

// The size being sorted while the sort body runs, else 0: a body that
// ends the program then has it said.
volatile int64_t sortingSize = 0;

// Runs when the program ends through exit() or quick_exit(): from inside
// the sort body that is a failure of the body, said on standard error,
// and the status is 1. Everything written before stays whole: each line
// of both outputs was flushed.
void sayWhenTheBodyEndedTheProgram() {
  if (sortingSize == 0) return;
  program::say("the sort body ended the program while sorting N = " +
               std::to_string(sortingSize));
  std::_Exit(program::kFailed);
}

// The size the sort body sorted last, for a crash after it returned
// (from a write outside its memory that shows only later), else 0.
volatile int64_t sortedSize = 0;

// The signals of a crash, and their names in its line.
constexpr std::pair<int, const char*> kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"},
    {SIGSYS, "SIGSYS"},
};

// The line of a crash, "<program>: the sort body crashed at N = ", made
// before the sweep: the handler below may not allocate.
char crashStart[256];
char crashAfterStart[256];

// A stack of its own for the handler, so that a body that overflows the
// stack still has its crash said.
alignas(16) char crashStack[64 * 1024];

// Appends text to line[used..size), cut at its end; returns the new used.
size_t append(char* line, size_t used, size_t size, const char* text) {
  while (*text != '\0' && used < size) line[used++] = *text++;
  return used;
}

// Runs on a crash (async-signal-safe: it writes with write(2) alone and
// ends with _exit). While the body sorts, or after it sorted, says so in
// one line on standard error, with the size and the signal, and ends the
// run with status 1: every line written before, of both outputs and of
// the data file, was flushed. Before the first sort the crash is not the
// body's, and ends the program as the signal would.
extern "C" void sayTheBodyCrashed(int received) {
  const int64_t sorting = sortingSize;
  const int64_t sorted = sortedSize;
  if (sorting == 0 && sorted == 0) {
    ::signal(received, SIG_DFL);
    ::raise(received);
    return;
  }
  char line[400];
  size_t used =
      append(line, 0, sizeof line, sorting != 0 ? crashStart : crashAfterStart);
  char digits[24];
  size_t count = 0;
  for (uint64_t n = static_cast<uint64_t>(sorting != 0 ? sorting : sorted);
       n > 0 || count == 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  while (count > 0 && used < sizeof line) line[used++] = digits[--count];
  used = append(line, used, sizeof line, " (");
  const char* name = "signal";
  for (const auto& [number, text] : kCrashSignals) {
    if (number == received) name = text;
  }
  used = append(line, used, sizeof line, name);
  used = append(line, used, sizeof line, ")\n");
  for (size_t done = 0; done < used;) {
    const ssize_t wrote = ::write(STDERR_FILENO, line + done, used - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  ::_exit(program::kFailed);
}

// Makes a crash of the sort body say its line (sayTheBodyCrashed).
void sayCrashes() {
  const std::string start = program::name() + ": the sort body crashed at N = ";
  const std::string after =
      program::name() + ": the program crashed after the sort body sorted N = ";
  std::snprintf(crashStart, sizeof crashStart, "%s", start.c_str());
  std::snprintf(crashAfterStart, sizeof crashAfterStart, "%s", after.c_str());
  stack_t stack{};
  stack.ss_sp = crashStack;
  stack.ss_size = sizeof crashStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = sayTheBodyCrashed;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const auto& [number, text] : kCrashSignals) {
    ::sigaction(number, &action, nullptr);
  }
}

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{
      program::name(),
      "[--input NAME] [--sizes LIST | --trace N] [--inputs] [--help | "
      "--version]"};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {
    {"input", 0, "NAME",
     "run the sweep on the named input instead of the\nsweep's own random "
     "data (the list: --inputs)"},
    {"sizes", 0, "LIST",
     "sort these sizes (500,1000,3000) instead of\n2, 4, ..., 1048576"},
    {"trace", 0, "N",
     "write every operation of the sort of the input\nof size N (1 to 4096) "
     "as JSON and exit"},
    {"inputs", 0, "", "list the named inputs and exit"},
    cli::kHelp,
    cli::kVersion,
};

// The named inputs, a line each with its definition.
std::string inputsList() {
  std::string text;
  for (const inputs::Input& input : inputs::kInputs) {
    text.append(input.name)
        .append(kInputColumn - input.name.size(), ' ')
        .append(input.definition)
        .push_back('\n');
  }
  return text;
}

// Answers the command line of a run that was given arguments: --help,
// --version and --inputs print to standard output, --input chooses the
// input of the sweep and --sizes its sizes, --trace writes the trace of one
// sort of that input instead, anything else is a usage error. Never touches
// the data file. Returns the exit status, or kNoSweep with pattern and
// sizes set when the sweep is to run.
int answerArguments(int argc, char** argv, inputs::Pattern& pattern,
                    std::vector<int64_t>& sizes) {
  cli::Parsed parsed;
  std::string error = cli::parse(argc, argv, kOptions, parsed);
  if (error.empty() && !parsed.operands.empty()) {
    error = cli::unexpectedArgument(parsed.operands[0]);
  }
  int32_t traceSize = 0;
  for (const auto& [option, value] : parsed.options) {
    if (!error.empty()) continue;
    if (option->name == "trace") {
      // A size the trace cannot take is refused in one line.
      const std::optional<int32_t> size =
          sortbench_trace::parseSize(value, error);
      if (!size) {
        program::say(error);
        return program::kBadUsage;
      }
      traceSize = *size;
      continue;
    }
    if (option->name == "sizes") {
      if (auto given =
              cli::parseSizes("sizes", value, sweep::kLargestSize, error)) {
        sizes = std::move(*given);
      }
      continue;
    }
    if (option->name != "input") continue;
    const inputs::Input* input = inputs::find(value);
    if (input == nullptr) {
      error =
          "option '--input' takes the name of an input (--inputs lists "
          "them), not '" +
          value + "'" + cli::nearestInputText(value);
    } else {
      pattern = input->pattern;
    }
  }
  if (error.empty() && parsed.has("trace") && parsed.has("sizes")) {
    error = "options '--trace' and '--sizes' exclude each other";
  }
  if (!error.empty()) return cli::usageError(synopsis(), error);
  if (!parsed.has(cli::kHelp.name) && !parsed.has(cli::kVersion.name) &&
      !parsed.has("inputs")) {
    if (traceSize > 0) return sortbench_trace::writeTrace(pattern, traceSize);
    return kNoSweep;
  }
  std::string answer;
  if (parsed.has(cli::kHelp.name)) {
    answer = cli::usageLine(synopsis()) +
             "\nBenchmarks and validates the in-place sort of 32-bit integers "
             "built into\nthis program (sort body: " +
             kSortBodyName +
             ").\n\n"
             "Run without arguments, it sorts fresh pseudo-random arrays of "
             "N = 2, 4, ...,\n1048576 values, times each sort, prints a "
             "statistics block per size on\nstandard output and writes the "
             "counts and growth references to data.csv\nin the current folder "
             "(created, or truncated if it exists). A sort that\nleaves an "
             "array out of order or with other values is reported there too.\n"
             "\nTo time your own sort, write a C++ file that defines\n"
             "  void sortBody(int32_t* a, int32_t N)\n"
             "through the counted primitives myCompare(), arrSwap() and "
             "myCopy(), and build\nwith cmake -DSORT_BODY=<that file>.\n\n"
             "Options:\n" +
             cli::optionsHelp(kOptions) +
             "\nExit status: 0 after a complete run, also when the sort failed "
             "its checks;\n1 when data.csv or standard output could not be "
             "written, memory for an\narray ran out or the sort body ended the "
             "program or crashed; 2 for a bad argument.\n"
             "\nMore: README.md in the source tree, installed in "
             "share/doc/sortbench.\n";
  } else if (parsed.has(cli::kVersion.name)) {
    answer = protocol::versionText(program::name(), program::kVersion,
                                   kSortBodyName, /*timingTwin=*/false);
  } else {
    answer = inputsList();
  }
  program::put(stdout, answer);
  return program::standardOutputWhole() ? 0 : program::kFailed;
}

// Fills a[0..N-1] with the input of the pass of size N, other than the
// sweep's own random data: the named pattern, or the adversary's input
// against this program's sort body.
void makeInput(inputs::Pattern pattern, int32_t* a, int32_t N) {
  if (pattern != inputs::Pattern::kAdversary) {
    inputs::generate(pattern, a, N);
    return;
  }
  const std::vector<int32_t> input = adversaryInput(N);
  std::copy(input.begin(), input.end(), a);
}

// A data file value: a whole number in plain decimal, a floating one in
// the default notation of six significant digits (printf's %g).
void putValue(std::FILE* myFile, int64_t value) {
  std::fprintf(myFile, "%" PRId64, value);
}
void putValue(std::FILE* myFile, double value) {
  std::fprintf(myFile, "%g", value);
}

// Appends one data file row: N, the row's literal, the value, then the
// line's end.
template <typename Value>
void writeRow(std::FILE* myFile, int64_t N, sweep::Row row, Value value) {
  putValue(myFile, N);
  program::put(myFile, sweep::kRowLiterals[row]);
  putValue(myFile, value);
  program::endLine(myFile);
}

// Appends the seven data file rows of the pass of size N: the counters as
// they stand after its sort, then the growth references.
void writeDataRows(std::FILE* myFile, int64_t N) {
  using namespace sweep;
  writeRow(myFile, N, kComparesRow, compareCount);
  writeRow(myFile, N, kSwapsRow, swapCount);
  writeRow(myFile, N, kCopiesRow, copyCount);
  writeRow(myFile, N, kLogRow, logReference(N));
  writeRow(myFile, N, kLinearithmicRow, nLogNReference(N));
  writeRow(myFile, N, kQuadraticRow, squareReference(N));
  writeRow(myFile, N, kCubicRow, cubeReference(N));
}

// Writes the line of a run's own sizes: "# sizes: 500, 1000, 3000".
void putSizesLine(std::FILE* to, const std::vector<int64_t>& sizes) {
  program::put(to, sweep::kSizesLine);
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i > 0) program::put(to, sweep::kSizesSeparator);
    std::fprintf(to, "%" PRId64, sizes[i]);
  }
  program::endLine(to);
}

// Writes one of the messages of a sort that failed its checks, then an
// empty line, each line flushed.
void sayFailed(std::string_view message) {
  program::put(stdout, sweep::kErrorPrefix);
  program::put(stdout, message);
  program::endLine(stdout);
  program::endLine(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard stream stays closed to the data file, and a reader
  // that closes the pipe, or a file size limit, makes a write fail (EPIPE,
  // EFBIG), to be reported like any other lost output, instead of killing
  // the run.
  program::start(argc, argv);
  inputs::Pattern pattern = inputs::Pattern::kRandom;
  std::vector<int64_t> sizes;  // of --sizes; none for the sweep's own
  if (argc > 1) {
    if (const int status = answerArguments(argc, argv, pattern, sizes);
        status != kNoSweep) {
      return status;
    }
  }
  const bool ownSizes = !sizes.empty();
  if (!ownSizes) {
    for (int32_t pwr = sweep::kFirstPower; pwr <= sweep::kLastPower; ++pwr) {
      sizes.push_back(static_cast<int64_t>(std::pow(2.0, pwr)));
    }
  }
  std::atexit(sayWhenTheBodyEndedTheProgram);
  std::at_quick_exit(sayWhenTheBodyEndedTheProgram);
  sayCrashes();

  int dataFileError = 0;
  bool stoppedEarly = false;

  using namespace sweep;
  // A run on another input than the sweep's own says which, on the line
  // after the banner and after the data file's header.
  const bool named = pattern != inputs::Pattern::kRandom;
  const std::string_view inputName =
      inputs::kInputs[static_cast<size_t>(pattern)].name;
  program::put(stdout, kBanner);
  std::fputc('\n', stdout);
  if (named) {
    program::put(stdout, kInputLine);
    program::put(stdout, inputName);
    std::fputc('\n', stdout);
  }
  if (ownSizes) putSizesLine(stdout, sizes);
  // Rows written to a data file that cannot be opened are lost, and said
  // at the end.
  std::FILE* const myFile = std::fopen(kDataFileName, "w");
  if (myFile == nullptr) {
    dataFileError = errno != 0 ? errno : EIO;
  } else {
    program::put(myFile, kDataHeader);
    program::endLine(myFile);
    if (named) {
      program::put(myFile, kInputLine);
      program::put(myFile, inputName);
      program::endLine(myFile);
    }
    if (ownSizes) putSizesLine(myFile, sizes);
    program::noteFailure(myFile, dataFileError);
  }

  for (const int64_t N : sizes) {
    const auto n = static_cast<int32_t>(N);  // at most kLargestSize: exact
    // malloc() rather than new: when memory runs out it returns null
    // without throwing, which itself may need memory. (An empty array
    // still gets a place of its own.)
    auto* const a = static_cast<int32_t*>(std::malloc(
        static_cast<size_t>(std::max<int64_t>(N, 1)) * sizeof(int32_t)));
    if (a == nullptr) {
      // Every later pass is larger: the run stops here, and the data file
      // keeps the whole rows of the passes before.
      program::say(
          "cannot allocate the work array of N = " + std::to_string(N) + " (" +
          std::to_string(N * int64_t{sizeof(int32_t)}) + " bytes)");
      stoppedEarly = true;
      break;
    }
    if (named) makeInput(pattern, a, n);
    // Both sums wrap modulo 2^32; only the wrapped sums are compared.
    const uint32_t checkSumOrig =
        named ? wrappedSum(a, N) : generateValues(a, N);

    if (N < kListingLimit) printValues(kInitialCaption, a, n);
    program::flushStandardOutput();
    sortingSize = N;
    mySort(a, n);
    sortedSize = N;
    sortingSize = 0;
    if (N < kListingLimit) printValues(kSortedCaption, a, n);
    program::flushStandardOutput();

    // The rows hold this pass's counters: they are written before
    // printStats() clears compareCount and swapCount.
    if (myFile != nullptr) {
      writeDataRows(myFile, N);
      program::noteFailure(myFile, dataFileError);
    }
    printStats(n);
    program::flushStandardOutput();

    if (!isSortedAscending(a, n)) {
      sayFailed(std::string(kUnsortedStart) + std::to_string(N) +
                std::string(kUnsortedEnd));
    }
    const uint32_t checkSumAfter = wrappedSum(a, N);
    if (checkSumAfter != checkSumOrig) sayFailed(kCorrupted);
    program::flushStandardOutput();
    std::free(a);
  }

  // A failed close only loses what was not yet written, and is said.
  if (myFile != nullptr && std::fclose(myFile) != 0 && dataFileError == 0) {
    dataFileError = errno != 0 ? errno : EIO;
  }
  if (!stoppedEarly) {
    program::put(stdout, kDone);
    program::endLine(stdout);
    program::flushStandardOutput();
  }

  const bool lostData = program::reportLostOutput(kDataFileName, dataFileError);
  const bool lostConsole = !program::standardOutputWhole();
  return lostData || lostConsole || stoppedEarly ? program::kFailed : 0;
}
