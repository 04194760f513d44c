// The sizes that --sizes, --min-n and --max-n choose, as sortbench-compare
// and the timing twins read them: each value checked in the same words,
// and the message when the bounds leave no size.
#include "size_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sweep_format.h"

namespace {

// One row of a table-driven test: the given options are read one by one into a single choice, and
// the sizes are asked for only if none was refused. A row expects either sizes or an error, so a
// new case needs a row and no new test body.
struct Case {
  // A list of pairs, not a map, because an option may come twice and the later one wins: "5,6" and
  // then "9" gives {9}.
  std::string name;
  // The options in their order, each a name and its value.
  std::vector<std::pair<std::string, std::string>> given;
  // Compared element by element, so they must stand in ascending order without repeats: "7,3,7,3"
  // is expected as {3, 7}.
  std::vector<int64_t> sizes;  // when the choice is good
  std::string error = {};      // what is wrong, else ""
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each case appends the whole value in quotes, not just the bad item: "10,x" ends the message with
// '10,x'.
const std::string kSizesError =
    "option '--sizes' takes sizes from 0 to 2097151 separated by commas "
    "(500,1000,3000), not ";

class SizeOptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SizeOptionsTest, ChoosesTheSizesOrSaysWhy) {
  const Case& c = GetParam();
  tools::SizeChoice choice;
  std::string error;
  for (const auto& [name, value] : c.given) {
    ASSERT_TRUE(tools::isSizeOption(name)) << name;
    tools::readSizeOption(name, value, choice, error);
    // Stops at the first refusal, so that a later option cannot touch the message being checked.
    if (!error.empty()) break;
  }
  // Stays empty when an option was refused, which lets one check below cover errors from both
  // reading and choosing.
  std::optional<std::vector<int64_t>> sizes;
  if (error.empty()) sizes = tools::chosenSizes(choice, error);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(sizes.has_value(), c.error.empty());
  // EXPECT does not end the test, so this guard keeps a failed choice from being dereferenced.
  if (sizes) {
    EXPECT_EQ(*sizes, c.sizes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeOptionsTest,
    ::testing::Values(
        Case{"TheSweepsOwnByDefault", {}, sweep::sweepSizes()},
        Case{"AList", {{"sizes", "500,1000,3000"}}, {500, 1000, 3000}},
        Case{"InAscendingOrderWithBlanksAfterCommas",
             {{"sizes", "3000, 500,  1000"}},
             {500, 1000, 3000}},
        Case{"RepeatsOnce", {{"sizes", "7,3,7,3"}}, {3, 7}},
        Case{"ZeroAndTheLargest", {{"sizes", "2097151,0"}}, {0, 2097151}},
        Case{"TheLastListGiven", {{"sizes", "5,6"}, {"sizes", "9"}}, {9}},
        Case{"EmptyList", {{"sizes", ""}}, {}, kSizesError + "''"},
        Case{"NotANumber", {{"sizes", "10,x"}}, {}, kSizesError + "'10,x'"},
        Case{"AnEmptyItem", {{"sizes", "1,,2"}}, {}, kSizesError + "'1,,2'"},
        Case{"ATrailingComma", {{"sizes", "1,"}}, {}, kSizesError + "'1,'"},
        Case{"ANegativeSize", {{"sizes", "-5"}}, {}, kSizesError + "'-5'"},
        Case{"AboveTheLargestSize",
             {{"sizes", "100,2097152"}},
             {},
             kSizesError + "'100,2097152'"},
        Case{"BoundsOfTheSweep",
             {{"min-n", "100"}, {"max-n", "1000"}},
             {128, 256, 512}},
        Case{"BoundsOfAList",
             {{"sizes", "10,100,1000"}, {"min-n", "50"}, {"max-n", "1000"}},
             {100, 1000}},
        Case{"BoundsThatAreSizes", {{"min-n", "4"}, {"max-n", "8"}}, {4, 8}},
        Case{"TheLastBoundGiven",
             {{"max-n", "4"}, {"max-n", "16"}},
             {2, 4, 8, 16}},
        Case{"MinAboveMax",
             {{"min-n", "5"}, {"max-n", "3"}},
             {},
             "no size between --min-n 5 and --max-n 3"},
        Case{"NoSizeOfTheListBetween",
             {{"sizes", "10,20"}, {"min-n", "11"}, {"max-n", "19"}},
             {},
             "no size between --min-n 11 and --max-n 19"},
        Case{"ZeroMaxLeavesNoSweepSize",
             {{"max-n", "0"}},
             {},
             "no size between --min-n 0 and --max-n 0"},
        Case{"ANegativeBound",
             {{"min-n", "-1"}},
             {},
             "option '--min-n' takes a whole number from 0 to 2097151, not "
             "'-1'"},
        Case{"ABoundNotANumber",
             {{"max-n", "1e3"}},
             {},
             "option '--max-n' takes a whole number from 0 to 2097151, not "
             "'1e3'"},
        Case{"ABoundAboveTheLargestSize",
             {{"max-n", "2097152"}},
             {},
             "option '--max-n' takes a whole number from 0 to 2097151, not "
             "'2097152'"},
        Case{"ABadValueAfterAGoodOne",
             {{"sizes", "8"}, {"min-n", "x"}},
             {},
             "option '--min-n' takes a whole number from 0 to 2097151, not "
             "'x'"}),
    [](const ::testing::TestParamInfo<Case>& param) {
      // Becomes the last part of the test's name, so it must be unique among the cases and hold
      // only letters, digits and underscores.
      return param.param.name;
    });

TEST(SizeOptionsTest, KnowsItsOptionsByTheirWholeNames) {
  for (const char* name : {"sizes", "min-n", "max-n"}) {
    EXPECT_TRUE(tools::isSizeOption(name)) << name;
  }
  // Near misses: beginnings of real names, and one with a trailing blank.
  for (const char* name : {"size", "min", "max-n ", "input", ""}) {
    EXPECT_FALSE(tools::isSizeOption(name)) << name;
  }
}

}  // namespace
