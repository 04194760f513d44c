// The manners every tool shares: its exit statuses, the guard around its
// main, --help and --version, option values read in the same words,
// interrupts that stop work cleanly, and a checked standard output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_line.h"
#include "expected.h"
#include "inputs.h"
#include "program.h"

namespace tools {

// The tools' exit statuses besides 0: every program's (exit_status.h).
using program::kBadUsage;
using program::kFailed;
using program::kStopped;

// The end of a tool's work before its outputs: the status to exit with
// and what to say on standard error first (nothing when it is "").
struct Failure {
  int status = kFailed;
  std::string message;
};

// Says failure's message as "<tool>: <message>" and returns its status.
int report(std::string_view tool, const Failure& failure);

// A tool's name, its usage line and its help, as --help shows them: the
// usage line, the description, the options, then the epilogue.
struct Help {
  cli::Synopsis synopsis;
  std::string_view description;
  std::span<const cli::Option> options;
  std::string_view epilogue;
  // What --version says, when more than versionLine() of the tool.
  std::string_view versionText = {};
};

// Reads the command line by help's options: what it gave, or the status to
// exit with when the tool is done with it (a usage error, said; --help or
// --version, answered).
Expected<cli::Parsed, int> readCommandLine(int argc, char** argv,
                                           const Help& help,
                                           std::string_view version);

// Answers --help and --version when parsed holds either, on standard
// output: the status to exit with, or none when neither was given.
std::optional<int> answerHelpOrVersion(const cli::Parsed& parsed,
                                       const Help& help,
                                       std::string_view version);

// "sortbench-growth 1.2.0" and a line feed: what --version of a tool says.
std::string versionLine(std::string_view tool, std::string_view version);

// A whole number from low to high, as an option's value: the number, or
// none with error set to "option '-r' takes a whole number from 1 to
// 1000, not 'x'".
std::optional<long> wholeNumber(std::string_view option, std::string_view value,
                                long low, long high, std::string& error);

// The input named by an option's value: its pattern, or none with error
// set to "option '--input' takes the name of an input (sortbench --inputs
// lists them), not 'sortd': the nearest input is 'sorted'".
std::optional<inputs::Pattern> inputOption(std::string_view option,
                                           std::string_view value,
                                           std::string& error);

// The longest time limit any tool takes, in seconds (about 31 years): long
// enough to mean "no limit", short enough that every deadline computed from
// it stays in range.
inline constexpr double kLongestTimeLimit = 1e9;

// Seconds above 0 and at most kLongestTimeLimit, as an option's value: the
// seconds, or none with error set to the reason.
std::optional<double> seconds(std::string_view option, std::string_view value,
                              std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP only set a flag, which
// interrupted() reads; the work in progress then stops at the next
// opportunity, removing its temporary files. Waits that the signal
// interrupts return EINTR.
void catchInterrupts();
bool interrupted();

// Flushes standard output, keeping the reason of its first failure.
inline void flushStandardOutput() { program::flushStandardOutput(); }

// Runs a tool's work, run(argc, argv), after program::start() (its name,
// its standard descriptors, SIGPIPE and SIGXFSZ ignored); an exception that
// escapes it is reported as "<program>: <what>" with status kFailed.
// Standard output must be whole at the end (program::standardOutputWhole()),
// else the status is kFailed. Returns the status.
int runTool(int (*run)(int, char**), int argc, char** argv);

}  // namespace tools
