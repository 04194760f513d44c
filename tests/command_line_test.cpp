// The one way every program reads its command line: GNU option forms, and
// the same words for every usage error.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"

namespace {

// The help text expected further down depends on the order and wording of this table.
// "--time-limit" and "--timing" share the prefix "--tim", which makes that abbreviation ambiguous,
// while "--time-l" fits just the first. An empty third field marks an option that takes no value,
// and a 0 in the second one that has no short letter.
constexpr cli::Option kOptions[] = {
    {"runs", 'r', "RUNS", "runs"},
    {"time-limit", 0, "SECONDS", "limit"},
    {"timing", 0, "", "a long option without a value"},
    {"output", 'o', "FILE", "chart"},
    cli::kHelp,
    cli::kVersion,
};

// One command line and what parse() must make of it. The defaults on the last two members let a
// row for a usage error stop after its message.
struct Case {
  std::vector<std::string> args;
  std::string error;
  // "name=value" for each option given, in order, then the operands.
  std::vector<std::string> options = {};
  std::vector<std::string> operands = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the arguments of a failing row;
// without it the parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.args);
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ReadsGnuOptionForms) {
  const Case& c = GetParam();
  std::vector<std::string> words{"prog"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  // argv points into the strings of words, so words must not grow or change once this is filled.
  // The closing null pointer is not counted: for {"-r3", "a"} argc is 3 and argv has 4 entries.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  cli::Parsed parsed;
  EXPECT_EQ(
      cli::parse(static_cast<int>(words.size()), argv.data(), kOptions, parsed),
      c.error);
  // For a refused line the returned message is the whole result; what parsed holds then is left
  // unchecked.
  if (!c.error.empty()) return;
  std::vector<std::string> options;
  for (const auto& [option, value] : parsed.options) {
    // The long name is used even when the short letter was given, so "-r3" becomes "runs=3"; an
    // option without a value leaves nothing after the sign, as in "help=".
    options.push_back(std::string(option->name) + "=" + value);
  }
  EXPECT_EQ(options, c.options);
  EXPECT_EQ(parsed.operands, c.operands);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    ::testing::Values(
        Case{{"-r3", "a"}, "", {"runs=3"}, {"a"}},
        Case{{"-r", "3", "a"}, "", {"runs=3"}, {"a"}},
        Case{{"--runs=3"}, "", {"runs=3"}, {}},
        Case{{"--runs", "3"}, "", {"runs=3"}, {}},
        Case{{"a", "--output=x.png", "b"}, "", {"output=x.png"}, {"a", "b"}},
        Case{{"-ox.png"}, "", {"output=x.png"}, {}},
        // An unambiguous abbreviation; the prefix of two is not.
        Case{{"--time-l", "2", "--vers"}, "", {"time-limit=2", "version="}, {}},
        Case{{"--tim", "2"},
             "option '--tim' is ambiguous (--time-limit, --timing)"},
        // -- ends the options: what follows is an operand.
        Case{{"--", "-r3", "--help"}, "", {}, {"-r3", "--help"}},
        Case{{"-", "-h"}, "", {"help="}, {"-"}},
        Case{{"--svg"}, "unknown option '--svg'"},
        Case{{"--svg=1"}, "unknown option '--svg'"},
        Case{{"-x"}, "unknown option '-x'"},
        Case{{"-hx"}, "unknown option '-x'"},
        Case{{"-r"}, "option '-r' needs a value"},
        Case{{"--runs"}, "option '--runs' needs a value"},
        Case{{"--time-limit"}, "option '--time-limit' needs a value"},
        Case{{"-o", ""}, "option '-o' needs a value"},
        Case{{"--output="}, "option '--output' needs a value"},
        Case{{"--help=yes"}, "option '--help' takes no value"},
        Case{{"--timing=yes"}, "option '--timing' takes no value"}));

// Parsing twice starts afresh (getopt keeps its place between calls).
TEST(CommandLineTest, ParsesAgainFromTheStart) {
  for (int i = 0; i < 2; ++i) {
    // Words, argv and parsed are all made anew in each round, so the one option counted below can
    // come from this call alone.
    std::string words[] = {"prog", "-r", "5", "x"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                    words[3].data(), nullptr};
    cli::Parsed parsed;
    ASSERT_EQ(cli::parse(4, argv, kOptions, parsed), "");
    ASSERT_EQ(parsed.options.size(), 1u);
    EXPECT_EQ(parsed.options[0].second, "5");
    EXPECT_EQ(parsed.operands, std::vector<std::string>{"x"});
  }
}

// The descriptions start after 26 characters. "      --time-limit=SECONDS" fills all 26 and leaves
// no gap, so its description moves to the next line, at the same column.
TEST(CommandLineTest, DescribesTheOptionsInTheHelp) {
  EXPECT_EQ(cli::optionsHelp(kOptions),
            "  -r, --runs=RUNS         runs\n"
            "      --time-limit=SECONDS\n"
            "                          limit\n"
            "      --timing            a long option without a value\n"
            "  -o, --output=FILE       chart\n"
            "  -h, --help              show this help and exit\n"
            "      --version           show the version and exit\n");
  EXPECT_EQ(cli::usageLine({"prog", "FILE..."}), "Usage: prog FILE...");
}

// A value refused from a set names the nearest of the set: by letters
// inserted, deleted, replaced or swapped, the first on a tie.
TEST(CommandLineTest, NamesTheNearestOfASet) {
  struct Row {
    std::string_view given;
    std::string_view nearest;
  };
  // Kept in a variable so that begin() and end() belong to one object, which also outlives the
  // views made from it.
  const auto all = inputs::names();
  const std::vector<std::string_view> names(all.begin(), all.end());
  const std::vector<Row> rows{
      {"sortd", "sorted"},
      {"revresed", "reversed"},
      {"few-unique", "few_unique"},
      {"Random", "random"},
      {"adversery", "adversary"},
      {"zipf", "zipf"},
      {"zpif", "zipf"},
      {"bogus", ""},
      {"none", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cli::nearestName(row.given, names), row.nearest) << row.given;
  }
  // With no names to choose from the answer is empty, the same as when none is near enough, as for
  // "bogus".
  EXPECT_EQ(cli::nearestName("x", {}), "");
  EXPECT_EQ(cli::nearestText("input", "sorted"),
            ": the nearest input is 'sorted'");
  EXPECT_EQ(cli::nearestInputText("sortd"), ": the nearest input is 'sorted'");
  EXPECT_EQ(cli::nearestInputText("bogus"), "");
}

}  // namespace
