/*
 * Carries a command-line tool from start to exit status. runTool wraps the tool's run function,
 * which can call readCommandLine to parse the arguments and answer --help or --version before any
 * work starts. The option readers turn one value each into a number or pattern, or fill the
 * caller's error string and return nothing, leaving the printing to the caller. Interrupts travel
 * through one process-wide flag: the handler sets it, and work must poll interrupted() after
 * catchInterrupts() has installed the handler.
 */
#include "tool.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

namespace tools {

namespace {

// Written inside a signal handler, hence this type. 0 means no signal yet, as signal numbers are
// positive; nothing here sets it back to 0.
volatile std::sig_atomic_t interruptSignal = 0;

void noteInterrupt(int signal) { interruptSignal = signal; }

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out.append(text).push_back('\'');
  return out;
}

}  // namespace

int report(std::string_view tool, const Failure& failure) {
  if (!failure.message.empty()) {
    std::cerr << tool << ": " << failure.message << "\n";
  }
  return failure.status;
}

std::string versionLine(std::string_view tool, std::string_view version) {
  return std::string(tool) + " " + std::string(version) + "\n";
}

std::optional<int> answerHelpOrVersion(const cli::Parsed& parsed,
                                       const Help& help,
                                       std::string_view version) {
  const std::string_view tool = help.synopsis.program;
  // Help wins when both options are given.
  if (parsed.has(cli::kHelp.name)) {
    std::cout << cli::usageLine(help.synopsis) << "\n"
              << help.description << "\n\nOptions:\n"
              << cli::optionsHelp(help.options)
              << (help.epilogue.empty() ? "" : "\n") << help.epilogue;
  } else if (parsed.has(cli::kVersion.name)) {
    std::cout << (help.versionText.empty() ? versionLine(tool, version)
                                           : std::string(help.versionText));
  } else {
    return std::nullopt;
  }
  return program::standardOutputWhole() ? 0 : kFailed;
}

Expected<cli::Parsed, int> readCommandLine(int argc, char** argv,
                                           const Help& help,
                                           std::string_view version) {
  cli::Parsed parsed;
  if (const std::string error = cli::parse(argc, argv, help.options, parsed);
      !error.empty()) {
    // A parse error returns before help is looked at, so a bad option beside --help is still a
    // usage error.
    return Unexpected{cli::usageError(help.synopsis, error)};
  }
  if (const std::optional<int> status =
          answerHelpOrVersion(parsed, help, version)) {
    // This status is 0 after an answered --help, so the unexpected side does not always mean
    // failure.
    return Unexpected{*status};
  }
  return parsed;
}

std::optional<long> wholeNumber(std::string_view option, std::string_view value,
                                long low, long high, std::string& error) {
  long number = 0;
  const auto [end, ec] =
      std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character it cannot use: "12x" leaves end at the x and is
  // refused here. An empty value or one too big for long sets ec.
  if (ec == std::errc() && end == value.data() + value.size() &&
      number >= low && number <= high) {
    return number;
  }
  error = "option " + quoted(option) + " takes a whole number from " +
          std::to_string(low) + " to " + std::to_string(high) + ", not " +
          quoted(value);
  return std::nullopt;
}

std::optional<inputs::Pattern> inputOption(std::string_view option,
                                           std::string_view value,
                                           std::string& error) {
  if (const inputs::Input* input = inputs::find(value)) return input->pattern;
  error = "option " + quoted(option) +
          " takes the name of an input (sortbench --inputs lists them), "
          "not " +
          quoted(value) + cli::nearestInputText(value);
  return std::nullopt;
}

std::optional<double> seconds(std::string_view option, std::string_view value,
                              std::string& error) {
  const std::string text(value);
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(text.c_str(), &end);
  const std::string start = "option " + quoted(option) + " takes ";
  // An empty text needs its own test, since strtod would leave end on its terminating null as
  // after a full read.
  if (text.empty() || *end != '\0' || std::isnan(number)) {
    error = start + "a number of seconds, not " + quoted(value);
  } else if (!(number > 0)) {
    // An overflowing value such as "1e999" becomes infinity and is refused here too.
    error = start + "seconds above 0, not " + quoted(value);
  } else if (number > kLongestTimeLimit) {
    char longest[32];
    // %g writes the limit as 1e+09.
    std::snprintf(longest, sizeof longest, "%g", kLongestTimeLimit);
    error = start + "at most " + longest + " seconds, not " + quoted(value);
  } else {
    return number;
  }
  return std::nullopt;
}

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait returns EINTR
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

bool interrupted() { return interruptSignal != 0; }

int runTool(int (*run)(int, char**), int argc, char** argv) {
  program::start(argc, argv);
  // Stays kFailed when run throws, because the assignment below never happens.
  int status = kFailed;
  try {
    status = run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << program::name() << ": " << e.what() << "\n";
  }
  // The output check comes first so that it runs whatever the status; a nonzero status from run is
  // kept.
  if (!program::standardOutputWhole() && status == 0) status = kFailed;
  return status;
}

}  // namespace tools
