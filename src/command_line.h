// The command line of every sortbench program, read one way: GNU options
// through getopt_long (--opt=value and --opt value, -r3 and -r 3, -- ends
// the options, unambiguous abbreviations of long options, options and
// operands in any order), a help text made from the same table of options,
// and the same words for every usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

// One option of a program's table.
struct Option {
  std::string_view name;   // the long name, without "--"
  char letter = 0;         // the short name, or 0 for none
  std::string_view value;  // the value's name in the help ("FILE"), or ""
                           // for an option that takes no value
  std::string_view help;   // what it does; "\n" starts a continued line
};

// The two options every program answers.
inline constexpr Option kHelp{"help", 'h', "", "show this help and exit"};
inline constexpr Option kVersion{"version", 0, "", "show the version and exit"};

// What a command line gave: the options in their order, each with its
// value ("" for one that takes none), and the operands.
struct Parsed {
  std::vector<std::pair<const Option*, std::string>> options;
  std::vector<std::string> operands;

  // Whether the option named name was given.
  bool has(std::string_view name) const;
};

// Reads argv[1..argc-1] by the table options into parsed. Returns "" or
// what was wrong, in the words of usageError(): "unknown option '--svg'",
// "option '-o' needs a value", "option '--help' takes no value", "option
// '--ti' is ambiguous (--time-limit, --timing)". An empty value ("-o ''")
// counts as a missing one.
std::string parse(int argc, char** argv, std::span<const Option> options,
                  Parsed& parsed);

// How a program's command line is shown: its name and what follows it in
// the usage line.
struct Synopsis {
  std::string_view program;
  std::string_view arguments;  // "data.csv [console-report.txt] [-o FILE]"
};

// "Usage: <program> <arguments>".
std::string usageLine(const Synopsis& synopsis);

// The lines of a help text that describe options, each ended by a line
// feed: "  -o, --output=FILE       where to write the chart".
std::string optionsHelp(std::span<const Option> options);

// Writes "<program>: <what>", the usage line and "Try '<program> --help'"
// to standard error; returns program::kBadUsage.
int usageError(const Synopsis& synopsis, std::string_view what);

// "unexpected argument 'x'": an operand the program does not take.
std::string unexpectedArgument(std::string_view operand);

// ": the nearest <what> is '<name>'": what follows the refusal of a value
// that is not one of a set, naming the one of the set nearest to it.
std::string nearestText(std::string_view what, std::string_view name);

// nearestText("input", ...) of the named input nearest to given, or ""
// when none is near (nearestName).
std::string nearestInputText(std::string_view given);

// The one of names nearest to given: the fewest letters inserted, deleted,
// replaced or swapped with a neighbour turn one into the other, the first
// of names on a tie; "" when even that one takes more changes than a third
// of given's letters and one more (a typing slip, not another word).
std::string_view nearestName(std::string_view given,
                             std::span<const std::string_view> names);

// The sizes of an option such as --sizes 500,1000,3000: whole numbers from
// 0 to largest, separated by commas (blanks after a comma allowed), in
// ascending order without repeats; none, with error set, for anything else.
std::optional<std::vector<int64_t>> parseSizes(std::string_view option,
                                               std::string_view list,
                                               int64_t largest,
                                               std::string& error);

}  // namespace cli
