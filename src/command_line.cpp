/*
 * Turns a program's table of options into three things: a getopt_long parse of argv, the help text
 * and the wording of usage errors. parse() translates the table into getopt's own form, then maps
 * each value getopt returns back to its table entry, so one table drives both reading and help.
 * Failures come back as text, which usageError() can print with the usage line. Size lists and
 * near-miss suggestions for mistyped names are handled apart from that. Parsing works through
 * getopt's global variables, so two parses must not overlap.
 */
#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "exit_status.h"
#include "inputs.h"

namespace cli {

namespace {

// getopt_long's value for the long-only option at index i of the table.
constexpr int kFirstLongOnly = 256;

// The column at which the help of an option starts.
constexpr size_t kHelpColumn = 26;

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out.append(text).push_back('\'');
  return out;
}

// How the option is written on a command line: "--name" or "-l".
std::string spelled(const Option& option, bool asLong) {
  return asLong ? "--" + std::string(option.name)
                : std::string("-") + option.letter;
}

// The text of a long option as given, without "=value".
std::string_view givenName(const char* arg) {
  std::string_view text = arg;
  return text.substr(0, text.find('='));
}

}  // namespace

// Compares long names only, so an option given by its letter is found under its long name too.
bool Parsed::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& given) {
    return given.first->name == name;
  });
}

// The result points into options, so that table must outlive parsed. After an error, parsed keeps
// the options read before it but no operands.
std::string parse(int argc, char** argv, std::span<const Option> options,
                  Parsed& parsed) {
  parsed = Parsed{};
  // A leading ':' makes getopt_long return ':' for a missing value, and
  // opterr = 0 keeps its own messages quiet: the words are this file's.
  std::string letters = ":";
  // getopt reads each name as a C string, so the characters behind Option::name must end in a
  // null. Options without a letter get 256 plus their index, which no letter's value can equal.
  std::vector<option> table;
  for (size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    const int hasArg = o.value.empty() ? no_argument : required_argument;
    const int val =
        o.letter != 0 ? o.letter : kFirstLongOnly + static_cast<int>(i);
    table.push_back({o.name.data(), hasArg, nullptr, val});
    if (o.letter != 0) {
      letters += o.letter;
      if (hasArg == required_argument) letters += ':';
    }
  }
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});
  // Undoes the numbering used for val above; both must change together.
  const auto byVal = [&](int val) -> const Option* {
    for (size_t i = 0; i < options.size(); ++i) {
      const int own = options[i].letter != 0
                          ? options[i].letter
                          : kFirstLongOnly + static_cast<int>(i);
      if (own == val) return &options[i];
    }
    return nullptr;
  };

  optind = 0;  // glibc: start afresh, also after an earlier parse
  opterr = 0;
  for (;;) {
    const int got =
        getopt_long(argc, argv, letters.c_str(), table.data(), nullptr);
    if (got == -1) break;
    // The element just read: the option itself when it was a long one, or
    // a short one that needed a value (which ends its cluster).
    const char* element = argv[std::min(optind, argc) - 1];
    const bool asLong = std::string_view(element).starts_with("--");
    if (got == '?') {
      // glibc leaves the option's own value in optopt when a long option was given an unwanted
      // "=value", the letter itself for an unknown short option, and 0 for an unknown or ambiguous
      // long one.
      if (optopt != 0 && byVal(optopt) != nullptr) {
        return "option " + quoted(spelled(*byVal(optopt), true)) +
               " takes no value";
      }
      if (optopt != 0) {
        return "unknown option " +
               quoted(std::string("-") + static_cast<char>(optopt));
      }
      const std::string_view name = givenName(element).substr(2);
      std::string matches;
      for (const Option& o : options) {
        if (!name.empty() && o.name.starts_with(name)) {
          matches += (matches.empty() ? "" : ", ") + spelled(o, true);
        }
      }
      // A comma can only come from joining two or more matches, as long as no option name contains
      // one.
      if (matches.find(',') != std::string::npos) {
        return "option " + quoted(givenName(element)) + " is ambiguous (" +
               matches + ")";
      }
      return "unknown option " + quoted(givenName(element));
    }
    const Option* o = byVal(got == ':' ? optopt : got);
    if (o == nullptr) return "unknown option " + quoted(givenName(element));
    const std::string value = got == ':' || optarg == nullptr ? "" : optarg;
    // Catches both a value getopt found missing and one given as an empty string, such as
    // "--name=".
    if (!o->value.empty() && value.empty()) {
      return "option " + quoted(spelled(*o, asLong || o->letter == 0)) +
             " needs a value";
    }
    parsed.options.emplace_back(o, value);
  }
  // glibc by default moves operands behind the options as it reads, so argv may be reordered and
  // the operands start at optind.
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
  return "";
}

std::string usageLine(const Synopsis& synopsis) {
  return "Usage: " + std::string(synopsis.program) + " " +
         std::string(synopsis.arguments);
}

std::string optionsHelp(std::span<const Option> options) {
  std::string text;
  for (const Option& o : options) {
    std::string names = "  ";
    names += o.letter != 0 ? std::string("-") + o.letter + ", " : "    ";
    names.append("--").append(o.name);
    if (!o.value.empty()) names.append("=").append(o.value);
    // Leaves at least two blanks before the help. "  -o, --output=FILE" has 19 characters and gets
    // 7 blanks to reach column 26; names of 25 or more put the help on the next line.
    names += names.size() + 2 > kHelpColumn
                 ? "\n" + std::string(kHelpColumn, ' ')
                 : std::string(kHelpColumn - names.size(), ' ');
    std::string_view help = o.help;
    for (size_t end; (end = help.find('\n')) != std::string_view::npos;) {
      names += std::string(help.substr(0, end)) + "\n" +
               std::string(kHelpColumn, ' ');
      help.remove_prefix(end + 1);
    }
    text += names + std::string(help) + "\n";
  }
  return text;
}

int usageError(const Synopsis& synopsis, std::string_view what) {
  const std::string text = std::string(synopsis.program) + ": " +
                           std::string(what) + "\n" + usageLine(synopsis) +
                           "\nTry '" + std::string(synopsis.program) +
                           " --help'\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  return program::kBadUsage;
}

std::string unexpectedArgument(std::string_view operand) {
  return "unexpected argument " + quoted(operand);
}

std::optional<std::vector<int64_t>> parseSizes(std::string_view option,
                                               std::string_view list,
                                               int64_t largest,
                                               std::string& error) {
  std::vector<int64_t> sizes;
  std::string_view rest = list;
  for (;;) {
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    int64_t size = -1;
    const auto [end, failed] =
        std::from_chars(rest.data(), rest.data() + rest.size(), size);
    if (failed == std::errc()) {
      rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    }
    // A trailing comma fails here, because from_chars finds no digits in the empty rest; so does
    // an empty list. A number too large for int64_t also sets failed.
    if (failed != std::errc() || size < 0 || size > largest ||
        (!rest.empty() && !rest.starts_with(','))) {
      error = "option '--" + std::string(option) + "' takes sizes from 0 to " +
              std::to_string(largest) +
              " separated by commas (500,1000,3000), not " + quoted(list);
      return std::nullopt;
    }
    sizes.push_back(size);
    if (rest.empty()) break;
    rest.remove_prefix(1);
  }
  // unique() drops only neighbouring repeats, so the sort must come first: 1000,500,1000 becomes
  // 500,1000.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::string nearestText(std::string_view what, std::string_view name) {
  return ": the nearest " + std::string(what) + " is '" + std::string(name) +
         "'";
}

namespace {

// The optimal string alignment distance between a and b: insertions,
// deletions, replacements and swaps of neighbours, each counted once.
size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; row and column
  // 0 are pure deletions and insertions.
  std::vector<std::vector<size_t>> d(a.size() + 1,
                                     std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + replace});
      // Swapped neighbours cost one change instead of two: for "tiem" and "time", d[4][4] becomes
      // d[2][2] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string_view nearestName(std::string_view given,
                             std::span<const std::string_view> names) {
  std::string_view nearest;
  size_t best = SIZE_MAX;
  for (const std::string_view name : names) {
    const size_t distance = editDistance(given, name);
    // Strictly less, so the earlier name wins a tie.
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  // Five letters allow 5 / 3 + 1 = 2 changes. With no names, best stays SIZE_MAX and the result is
  // empty.
  return best <= given.size() / 3 + 1 ? nearest : std::string_view();
}

std::string nearestInputText(std::string_view given) {
  const std::string_view nearest = nearestName(given, inputs::names());
  return nearest.empty() ? "" : nearestText("input", nearest);
}

}  // namespace cli
