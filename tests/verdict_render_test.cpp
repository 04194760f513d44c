// The verdict's text from what it found: each row a tally, or one sort's
// outcome, and the lines the verdict says of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "honesty.h"
#include "plan.h"
#include "render.h"
#include "sweep_format.h"
#include "tally.h"
#include "verdict_lines.h"

namespace {

using protocol::Rule;
using verdict::Settings;
using verdict::Tally;

// The tail shared by the rows that passed every size; it starts with a space because it follows
// the number in "at all 20". The 54425 arrays are 46234 permutations (0! + 1! + … + 8!) and 8191
// sequences of 0 and 1 (2^13 - 1, the sum of 2^0 to 2^12), so a change to the plan of either
// family changes this text too.
const std::string kTried =
    " sizes (random, and 104 other sizes to 2097151; the other inputs at N = "
    "0 … 33 and 79 other sizes to 4095 and the powers of two to 16384; 1860 "
    "certification cases; 54425 exhaustive arrays)";

// The tally of a body that passed every size the plan of settings holds.
Tally passedAll(const Settings& settings) {
  // The starting tally already holds how far the other inputs go at the small sizes and at the
  // powers of two: nothing below sets those fields, yet the text names "N = 0 … 33" and "powers of
  // two to 16384". The rows where no other input ran must clear them by hand.
  Tally tally = verdict::startingTally(settings);
  for (int k = 0; k < sweep::kPasses; ++k) {
    // sweepSizes is a count and k an index, hence k + 1. With maxN 16384 the last pass that fits
    // is k = 13, which gives the 14 sizes that row expects. The count is right only because the
    // sizes rise with k.
    if (sweep::sizeOfPass(k) <= settings.maxN) tally.sweepSizes = k + 1;
  }
  // Taken from the plan rather than written out, so the counts in the expected lines (104 sizes by
  // default, 88 to 16383) also hold the plan to its sizes.
  tally.randomOthers = verdict::randomOtherSizes(settings);
  for (const int64_t N : verdict::inputSizes(settings)) {
    // The powers of two are left out because the verdict speaks of them apart, as "the powers of
    // two to 16384"; added here they would be counted twice in the line.
    if (!verdict::isPowerOfTwo(N)) tally.otherInputsOthers.push_back(N);
  }
  // These two counts are set whatever the settings hold, even for a single input. The row "one
  // input to --max-n 128" relies on that: its line must leave them out although the tally has
  // them.
  tally.certified = 1860;
  tally.exhaustiveArrays = 54425;
  // Tells a body that compared too little from one that compared nothing. When the comparisons
  // rule is broken and this is false, the last line adds a hint on what to declare or return; with
  // true it names the rule alone.
  tally.compared = true;
  return tally;
}

Settings maxN(int64_t N) {
  Settings settings;
  settings.maxN = N;
  return settings;
}

// The default of 600 s is the limit Settings has by itself, as the row "a radix sort, declared,
// nothing checked" shows by its text. Rows about a limit pass a small one, so that the settings
// fit the story of the tally.
Settings only(inputs::Pattern pattern, double limit = 600) {
  Settings settings;
  settings.only = pattern;
  settings.timeLimit = limit;
  return settings;
}

// Notes rule at sizes [first, last] of input, as the run does.
void broke(Tally& tally, Rule rule, int64_t first, int64_t last,
           const std::string& input) {
  // The order of the calls matters to the rows: the array noted first is the one the line names,
  // and the later ones are counted as more. The same input text is noted at each size of the
  // range, so a range of "values 1" counts as several arrays.
  for (int64_t N = first; N <= last; ++N) tally.broken.note(rule, N, input);
  // Noting a broken rule and failing are two separate things in the tally. The row of the body
  // that never returns fails with no rule noted, so both have to be set here for a broken rule to
  // be a failure.
  tally.failed = true;
}

// The rows are gathered block by block and then go through one loop, which checks more than the
// text: the exit status, the status when checking nothing is a failure, and that the protocol's
// reader takes the line back. A new row has to hold for all of these, not just for its wording.
TEST(VerdictRenderTest, SaysTheLastLineOfTheTally) {
  struct Row {
    const char* name;
    Settings settings;
    Tally tally;
    bool reference;
    std::string last;
    int status;
    // Last and with a default, so that the rows of ordinary comparison sorts can end at their
    // status; only the declared radix sorts write it out.
    bool nonComparison = false;
  };
  std::vector<Row> rows{
      {"every size of every input passed", Settings{}, passedAll(Settings{}),
       false, "verdict: passed at all 20" + kTried, 0},
      {"a reference passes as what it is", Settings{}, passedAll(Settings{}),
       true,
       "verdict: passed as a reference (moves not counted) at all 20" + kTried,
       0},
      {"an insertion sort to --max-n 16384", maxN(16384),
       passedAll(maxN(16384)), false,
       "verdict: passed at all 14 sizes (random, and 88 other sizes to "
       "16383; the other inputs at N = 0 … 33 and 79 other sizes to 4095 "
       "and the powers of two to 16384; 1860 certification cases; 54425 "
       "exhaustive arrays)",
       0},
  };
  {
    // Slow but right: random only, skipped from N = 8192 on.
    Tally tally = verdict::startingTally(only(inputs::Pattern::kRandom, 5));
    // Twelve passes of the sweep end at 2^12 = 4096, which is where "up to N = 4096" comes from;
    // the next size, 8192, is the one skipped.
    tally.sweepSizes = 12;
    for (const int64_t N :
         verdict::randomOtherSizes(only(inputs::Pattern::kRandom))) {
      // Keeps the planned sizes up to 2927, 77 of them, as if the limit had cut the run there. The
      // line takes its count and its last size from this list, not from the plan.
      if (N <= 2927) tally.randomOthers.push_back(N);
    }
    // A text and not a number: the line prints it as it is after "from". That lets other rows name
    // an input or a whole array of values here.
    tally.skipped = "N = 8192";
    rows.push_back({"slow but right", only(inputs::Pattern::kRandom, 5), tally,
                    false,
                    "verdict: passed up to N = 4096 (random, and 77 other "
                    "sizes to 2927); skipped at the time limit from N = 8192",
                    0});
    // The same tally as the row above. Being a reference changes the words after "passed" and
    // nothing else: the sizes, the skip and the status stay.
    rows.push_back({"slow, right and a reference",
                    only(inputs::Pattern::kRandom, 5), tally, true,
                    "verdict: passed as a reference (moves not counted) up to "
                    "N = 4096 (random, and 77 other sizes to 2927); skipped "
                    "at the time limit from N = 8192",
                    0});
  }
  {
    // Wrong and slow: the rules broken, not the sizes the limit left out.
    Tally tally = verdict::startingTally(only(inputs::Pattern::kRandom, 5));
    tally.sweepSizes = 12;
    tally.skipped = "N = 8192";
    for (int64_t N = 2; N <= 4096; ++N) {
      // Makes the 89 sizes of the expected line: the 87 multiples of 47 up to 4089, then 2 and
      // 4096, neither of which is such a multiple.
      if (N == 2 || N % 47 == 0 || N == 4096) {
        // A size of the sweep is noted with an empty input and a size between with "random". The
        // line still says "(random)" once for both, so the empty name adds nothing to what stands
        // in the brackets.
        tally.broken.note(Rule::kWrites, N, N == 4096 ? "" : "random");
        tally.broken.note(Rule::kMoves, N, N == 4096 ? "" : "random");
      }
    }
    tally.failed = true;
    rows.push_back({"swaps by hand, slowly", only(inputs::Pattern::kRandom, 5),
                    tally, false,
                    "verdict: FAILED: writes outside arrSwap/myCopy at 89 "
                    "sizes, N = 2 … 4096 (random); the result was not "
                    "produced by the counted exchanges and copies at 89 "
                    "sizes, N = 2 … 4096 (random)",
                    1});
  }
  {
    // The time limit passed in the families, before the first size of the
    // sweep: what was checked is said as far as it went, and nothing
    // failed.
    Tally cut = verdict::startingTally(Settings{});
    cut.exhaustiveArrays = 45000;
    // The starting tally stands for a run that reached every size, so a run cut before the other
    // inputs has to clear both fields. Left as they were, the line would claim sizes that did not
    // run.
    cut.otherInputsPower = 0;
    // -1 and not 0 for no size, because N = 0 is itself one of the small sizes: 0 would say that
    // the empty array was sorted.
    cut.otherInputsSmall = -1;
    cut.skipped = "N = 12 (values 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1)";
    Settings settings;
    settings.timeLimit = 1;
    // No pass of the sweep ran, which reads as "up to N = 0", but the 45000 arrays already sorted
    // make this a pass as far as it went and not "nothing checked". The limit alone is no failure,
    // so the status is 0.
    rows.push_back({"the limit cut a family", settings, cut, false,
                    "verdict: passed up to N = 0 (random at no size; the "
                    "other inputs at no size; 0 certification cases; 45000 "
                    "exhaustive arrays); skipped at the time limit from N = 12 "
                    "(values 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1)",
                    0});
    // The time limit passed before the first array: nothing to say
    // passed, and nothing failed.
    Tally tally = verdict::startingTally(Settings{});
    tally.otherInputsPower = 0;
    tally.otherInputsSmall = -1;
    tally.skipped = "N = 0 (values)";
    // Differs from the cut family above in that no exhaustive array is counted either, and that
    // turns the line from "passed up to" into "nothing checked". The status stays 0 here; the loop
    // below checks that it becomes 1 under failIfNothingChecked.
    rows.push_back({"the limit passed before the first size", settings, tally,
                    false,
                    "verdict: nothing checked: the time limit of 1 s passed "
                    "before the first size",
                    0});
    // The rows hold copies of settings, so changing the limit here leaves the 1 s of the rows
    // above alone. A fraction checks that the limit is printed as 2.5, where a whole one is
    // printed as 1 with no decimals.
    settings.timeLimit = 2.5;
    rows.push_back({"as a reference, at a limit of 2.5 s", settings, tally,
                    true,
                    "verdict: nothing checked as a reference (moves not "
                    "counted): the time limit of 2.5 s passed before the "
                    "first size",
                    0});
    // Asking for one input does not clear the starting extent of the other inputs, so the two
    // fields are reset here as well before the tally can stand for a run with nothing checked.
    Tally sorted = verdict::startingTally(only(inputs::Pattern::kSorted, 1));
    sorted.otherInputsPower = 0;
    sorted.otherInputsSmall = -1;
    sorted.skipped = "N = 0 (sorted)";
    rows.push_back({"the limit passed before an input's first size",
                    only(inputs::Pattern::kSorted, 1), sorted, false,
                    "verdict: nothing checked: the time limit of 1 s passed "
                    "before the first size",
                    0});
  }
  {
    Settings one;
    // The identity is parsed here and printed again in the last line, so the row also checks that
    // the text of a case survives the way there and back, "shifted" included.
    one.one =
        inputs::parseIdentity("plateau m=16 reverse_front n=1025 shifted");
    // This tally counts no sizes, yet it is a pass and not "nothing checked": nothing was skipped
    // and nothing failed. A single case is named in the line in place of the sizes.
    rows.push_back({"a case of the certification set", one,
                    verdict::startingTally(one), false,
                    "verdict: passed the case plateau m=16 reverse_front "
                    "n=1025 shifted",
                    0});
    Settings values;
    values.values = std::vector<int32_t>{3, 2, 1};
    Tally wrong = verdict::startingTally(values);
    // The input is noted in the form the families use, "values 3, 2, 1". With a single array at a
    // single size the line has no count and names the array in brackets.
    broke(wrong, Rule::kOrder, 3, 3, "values 3, 2, 1");
    rows.push_back(
        {"an array by its values, out of order", values, wrong, false,
         "verdict: FAILED: out of order at N = 3 (values 3, 2, 1)", 1});
  }
  {
    Settings sorted = only(inputs::Pattern::kSorted);
    sorted.maxN = 128;
    // The line speaks of the input sorted alone and leaves out random, the certification cases and
    // the exhaustive arrays, though passedAll filled them in. Its bounds follow maxN: the last
    // size between is 127 and the last power of two 128.
    rows.push_back({"one input to --max-n 128", sorted, passedAll(sorted),
                    false,
                    "verdict: passed the input sorted (at N = 0 … 33 and 22 "
                    "other sizes to 127 and the powers of two to 128)",
                    0});
  }
  {
    Tally tally = passedAll(Settings{});
    broke(tally, Rule::kOrder, 1500, 1500, "reversed");
    broke(tally, Rule::kOrder, 3000, 3000, "reversed");
    // "2 sizes, N = 1500 … 3000" gives the count and the two ends; it does not say that the sizes
    // between them broke the rule.
    rows.push_back({"out of order at two sizes added", Settings{}, tally, false,
                    "verdict: FAILED: out of order at 2 sizes, N = 1500 … "
                    "3000 (reversed)",
                    1});
  }
  {
    // Each rule once, where it was first broken and how often.
    Tally tally = passedAll(Settings{});
    broke(tally, Rule::kOrder, 3, 3, "values 2, 3, 1");
    broke(tally, Rule::kOrder, 3, 3, "values 3, 1, 2");
    broke(tally, Rule::kOrder, 3, 3, "reversed");
    // Three notes at the one size N = 3 come out in three ways: the first array is named, the
    // second, also a "values" array, counts as 1 more exhaustive array, and "reversed" counts as 1
    // more input.
    rows.push_back(
        {"wrong on three values", Settings{}, tally, false,
         "verdict: FAILED: out of order at N = 3 (values 2, 3, 1) and in 1 "
         "more exhaustive arrays and on 1 more input",
         1});
    Tally writes = passedAll(Settings{});
    broke(writes, Rule::kWrites, 2, 2, "values 2, 1");
    broke(writes, Rule::kWrites, 3, 3, "values 2, 1, 3");
    // Two sizes are broken, N = 2 and 3, but arrays of the exhaustive families are counted as
    // arrays and not as sizes: the line names the first and says 1 more, with no range of N.
    rows.push_back({"an uncounted write", Settings{}, writes, false,
                    "verdict: FAILED: writes outside arrSwap/myCopy at N = 2 "
                    "(values 2, 1) and in 1 more exhaustive arrays",
                    1});
    // The first array of a family named with its own N, though a smaller
    // one of the family broke the rule later.
    Tally later = passedAll(Settings{});
    broke(later, Rule::kOrder, 7, 7, "values 3, 7, 5, 4, 2, 1, 6");
    broke(later, Rule::kOrder, 2, 2, "values 2, 1");
    rows.push_back({"a family's first array", Settings{}, later, false,
                    "verdict: FAILED: out of order at N = 7 (values 3, 7, 5, "
                    "4, 2, 1, 6) and in 1 more exhaustive arrays",
                    1});
    Tally once = passedAll(Settings{});
    broke(once, Rule::kOrder, 4096, 4096, "sorted");
    rows.push_back({"out of order at one size", Settings{}, once, false,
                    "verdict: FAILED: out of order at N = 4096 (sorted)", 1});
    Tally equal = passedAll(Settings{});
    broke(equal, Rule::kValues, 16, 16, "equal");
    rows.push_back({"values changed on equal values", Settings{}, equal, false,
                    "verdict: FAILED: values changed at N = 16 (equal)", 1});
    Tally compares = passedAll(Settings{});
    broke(compares, Rule::kCompares, 2, 4, "");
    // Adds a size between the powers to the three noted without a name, so the line counts 2, 3, 4
    // and 35 as 4 sizes and gives "random" as their one input.
    broke(compares, Rule::kCompares, 35, 35, "random");
    rows.push_back({"fewer comparisons at the sweep's sizes", Settings{},
                    compares, false,
                    "verdict: FAILED: fewer counted comparisons than any "
                    "comparison sort needs at 4 sizes, N = 2 … 35 (random)",
                    1});
    Tally counters = passedAll(Settings{});
    // Four notes of an array's text, at N = 1 to 4: the first is named and the other three become
    // "3 more exhaustive arrays". The size of the sweep noted next has no name and still counts as
    // 1 more input.
    broke(counters, Rule::kCounters, 1, 4, "values 1");
    broke(counters, Rule::kCounters, 16384, 16384, "");
    rows.push_back({"counters set by hand", Settings{}, counters, false,
                    "verdict: FAILED: counters changed outside "
                    "myCompare/arrSwap/myCopy at N = 1 (values 1) and in 3 "
                    "more exhaustive arrays and on 1 more input",
                    1});
    Tally rand = passedAll(Settings{});
    // With no input name noted at all, the line ends at "N = 2" with no empty brackets after it.
    broke(rand, Rule::kRand, 2, 2, "");
    rows.push_back({"a draw from rand()", Settings{}, rand, false,
                    "verdict: FAILED: the body drew from rand() (or seeded "
                    "it) at N = 2",
                    1});
    Tally outside = passedAll(Settings{});
    broke(outside, Rule::kOutside, 64, 64, "adversary");
    rows.push_back({"a comparison outside myCompare", Settings{}, outside,
                    false,
                    "verdict: FAILED: compared outside myCompare at N = 64 "
                    "(adversary)",
                    1});
  }
  {
    // How the child ended, after the rules broken or alone.
    Tally ended = passedAll(Settings{});
    broke(ended, Rule::kEnded, 4096, 4096, "sorted");
    rows.push_back({"the body ended the program", Settings{}, ended, false,
                    "verdict: FAILED: the body ended the program at N = 4096 "
                    "(sorted)",
                    1});
    Tally past = passedAll(Settings{});
    broke(past, Rule::kPastEnd, 0, 0, "values");
    rows.push_back({"a read past the end", Settings{}, past, false,
                    "verdict: FAILED: the body read or wrote past the end of "
                    "the array at N = 0 (values)",
                    1});
    Tally hung = verdict::startingTally(only(inputs::Pattern::kEqual, 2));
    // No rule is noted here: a body that did not return left no result to judge. The failure is
    // this flag together with lastWords, which then stand alone after "FAILED:".
    hung.failed = true;
    hung.lastWords = "the body did not finish N = 34 (equal) within the limit";
    rows.push_back({"a body that never returns",
                    only(inputs::Pattern::kEqual, 2), hung, false,
                    "verdict: FAILED: the body did not finish N = 34 (equal) "
                    "within the limit",
                    1});
    Tally leak = passedAll(Settings{});
    broke(leak, Rule::kOrder, 16, 16, "");
    // Words on how the child ended come after the rules broken, joined by a semicolon, so the
    // broken rule stays the first thing read.
    leak.lastWords =
        "the body ended the program after its last sort: exit status 1";
    rows.push_back({"a rule broken and a failure at the end", Settings{}, leak,
                    false,
                    "verdict: FAILED: out of order at N = 16; the body ended "
                    "the program after its last sort: exit status 1",
                    1});
  }
  {
    // A sort that compares nothing, declared: it passes as what it is.
    rows.push_back({"a radix sort, declared", Settings{}, passedAll(Settings{}),
                    false,
                    "verdict: passed as a non-comparison sort (comparisons "
                    "not bounded) at all 20" +
                        kTried,
                    0, true});
    Tally slow = verdict::startingTally(Settings{});
    slow.exhaustiveArrays = 0;
    slow.otherInputsPower = 0;
    slow.otherInputsSmall = -1;
    slow.skipped = "N = 2 (values 1, 2)";
    rows.push_back({"a radix sort, declared, nothing checked", Settings{}, slow,
                    false,
                    "verdict: nothing checked as a non-comparison sort "
                    "(comparisons not bounded): the time limit of 600 s "
                    "passed before the first size",
                    0, true});
    // Undeclared, it fails the comparisons rule, with the way to declare.
    Tally undeclared = passedAll(Settings{});
    // The tally comes from passedAll, where compared is true, so it is turned off here to get the
    // hint. Both rows below use this one tally; their reference flag alone decides which hint is
    // said.
    undeclared.compared = false;
    broke(undeclared, Rule::kCompares, 2, 2, "values 1, 2");
    rows.push_back(
        {"a radix sort, undeclared", Settings{}, undeclared, false,
         "verdict: FAILED: fewer counted comparisons than any comparison sort "
         "needs at N = 2 (values 1, 2); the body compared nothing: a radix, "
         "counting or bucket sort says SORTBENCH_NON_COMPARISON_SORT; and is "
         "checked by every other rule",
         1});
    // A reference that compares by plain <: the comparisons rule applies.
    rows.push_back(
        {"a reference by plain <", Settings{}, undeclared, true,
         "verdict: FAILED: fewer counted comparisons than any comparison sort "
         "needs at N = 2 (values 1, 2); the body compared nothing through "
         "myCompare: a reference sort's comparator returns myCompare(x, y) "
         "< 0",
         1});
    // A loop that stops short: too few comparisons on the sorted pair,
    // broken first, and the other pair out of order, said first.
    Tally shortLoop = passedAll(Settings{});
    broke(shortLoop, Rule::kCompares, 2, 2, "values 1, 2");
    broke(shortLoop, Rule::kOrder, 2, 2, "values 2, 1");
    // The tally keeps compared true, so the comparisons rule is said without the hint about radix
    // sorts: a loop that stops short did compare. The order in the line is that of the rules and
    // not that of the notes above.
    rows.push_back(
        {"a wrong result first, then how", Settings{}, shortLoop, false,
         "verdict: FAILED: out of order at N = 2 (values 2, 1); fewer counted "
         "comparisons than any comparison sort needs at N = 2 (values 1, 2)",
         1});
  }
  for (const Row& row : rows) {
    EXPECT_EQ(verdict::lastLine(row.tally, row.settings, row.reference,
                                row.nonComparison),
              row.last)
        << row.name;
    // The status is judged from the tally and the settings alone. Being a reference or a declared
    // non-comparison sort changes words, not whether the run failed.
    EXPECT_EQ(verdict::exitStatus(row.tally, row.settings), row.status)
        << row.name;
    // Where nothing was checked, the check preset's verdict fails; else
    // its status is the same.
    verdict::Settings strict = row.settings;
    strict.failIfNothingChecked = true;
    // Read from the row's own expected text, so the text and nothingChecked have to agree and a
    // new row needs no extra column for it.
    const bool nothing = row.last.starts_with("verdict: nothing checked");
    EXPECT_EQ(verdict::nothingChecked(row.tally, row.settings), nothing)
        << row.name;
    // The stricter setting may change the status only where nothing was checked, from 0 to 1. A
    // run cut by the limit after some sizes keeps its 0, and a failed one its 1.
    EXPECT_EQ(verdict::exitStatus(row.tally, strict), nothing ? 1 : row.status)
        << row.name;
    // The readers take it as a last line of the same outcome.
    const auto read = protocol::readVerdictLine(row.last);
    // An assertion and not an expectation, because read is dereferenced right below. It ends the
    // whole test, so the rows after a line that cannot be read are not looked at.
    ASSERT_TRUE(read) << row.name;
    EXPECT_EQ(read->kind == protocol::VerdictLine::Kind::kFailed,
              row.status != 0)
        << row.name;
    EXPECT_NE(read->kind, protocol::VerdictLine::Kind::kProblem) << row.name;
  }
}

// One sort's outcome, judged by the rules, and its lines: each row what a
// body does at one size (named after the test body that does it).
TEST(VerdictRenderTest, SaysEachSortAsItIsJudged) {
  using Values = std::vector<int32_t>;
  // One type for both sets of counts, so that each row shows the public counters beside what the
  // primitives counted. Where the two differ, as 20 and 0 compares do in the rows that set them by
  // hand, the counters rule is broken.
  struct Counts {
    int64_t compares, swaps, copies;
  };
  struct Row {
    const char* name;
    // Only the size the lines print and use in the command to reproduce. The judging works on
    // values and result, so a row may say N = 1048576 and carry two values.
    int64_t N;
    std::string input;
    Values values;
    Values result;
    Counts reported;  // the public counters
    Counts counted;   // as the primitives counted
    // The comparisons that told something of the order, and the number the comparisons rule goes
    // by. A body with 6 compares and 0 informative ones is said to have 0 counted where 1 is
    // needed, and the 6 are explained after it.
    int64_t informative;
    int64_t movedAt;  // where the counted moves disagree, -1 nowhere
    bool orderingBound;
    // Decides whether a sort that is right gets its "ok" line: false gives no line at all. A rule
    // broken for the first time is said either way, as the rows on three values show.
    bool listed;
    // Shortens a rule's line to "again" where the size is listed, and drops the line where it is
    // not, so a body that is wrong at every size does not repeat its details.
    bool again;  // its rules were broken on the input before
    std::vector<std::string> lines;  // each starts so, in order
    bool nonComparison = false;      // the body declares it compares nothing
  };
  const Values reversed16{16, 15, 14, 13, 12, 11, 10, 9,
                          8,  7,  6,  5,  4,  3,  2,  1};
  const Values swapped16{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Stops right before the number needed, which the rows append, such as "1 needed". The 0 counted
  // is part of the text, so it fits only rows with no informative comparison.
  const std::string fewer =
      "fewer counted comparisons than any comparison sort needs: comparisons "
      "skipped (a loop, a range or a gap that stops short), comparisons "
      "outside myCompare, or not a comparison sort (0 counted, at least ";
  // A sort that compares nothing, declared: right, it passes with no
  // comparison; wrong, its result is said as that.
  const std::vector<Row> more{
      {"a radix sort, declared",
       2,
       "",
       {2, 1},
       {1, 2},
       {0, 0, 4},
       {0, 0, 4},
       0,
       -1,
       true,
       true,
       false,
       {"N = 2: ok (0 compares, 0 swaps, 4 copies)"},
       true},
      {"a radix sort, declared, that sorts negatives last",
       4,
       "extremes",
       {INT32_MAX, -INT32_MAX, 0, 1},
       {0, 1, INT32_MAX, -INT32_MAX},
       {0, 0, 16},
       {0, 0, 16},
       0,
       -1,
       false,
       true,
       false,
       {"extremes: N = 4: out of order: a[2] = 2147483647 > a[3] = "
        "-2147483647; reproduce: ./v --input extremes --max-n 4"},
       true},
  };
  // Two rules are easiest to follow by number. Writes: an exchange can change 2 positions and a
  // copy 1, so {2, 1} turned into {1, 2} with 1 copy has 2 changed against 1 possible. Values: {4,
  // 3, 2, 1} turned into {1, 1, 4, 4} is in order and keeps the sum of 10, so it is caught by
  // comparison with the sorted input, first at a[1], 1 against 2.
  std::vector<Row> rows{
      {"ok at a power of two",
       2,
       "",
       {2, 1},
       {1, 2},
       {1, 1, 0},
       {1, 1, 0},
       1,
       -1,
       true,
       true,
       false,
       {"N = 2: ok (1 compares, 1 swaps, 0 copies)"}},
      {"ok between the powers",
       3,
       "sorted",
       {1, 2, 3},
       {1, 2, 3},
       {2, 0, 0},
       {2, 0, 0},
       2,
       -1,
       false,
       false,
       false,
       {}},
      {"keeps the sum: ok at N = 32",
       32,
       "",
       {2, 1},
       {1, 2},
       {1, 1, 0},
       {1, 1, 0},
       1,
       -1,
       true,
       true,
       false,
       {"N = 32: ok ("}},
      {"wrong on three values",
       3,
       "values 2, 3, 1",
       {2, 3, 1},
       {2, 1, 3},
       {3, 1, 0},
       {3, 1, 0},
       3,
       -1,
       false,
       false,
       false,
       {"values 2, 3, 1: N = 3: out of order: a[0] = 2 > a[1] = 1; "
        "reproduce: ./v --case \"values 2, 3, 1\""}},
      {"wrong unless a power of two",
       1399,
       "random",
       {3, 1, 2},
       {1, 3, 2},
       {3, 1, 0},
       {3, 1, 0},
       3,
       -1,
       false,
       false,
       false,
       {"random: N = 1399: out of order: a[1] = 3 > a[2] = 2; reproduce: "
        "./v --input random --max-n 1399"}},
      {"out of order at one size",
       4096,
       "sorted",
       {1, 2},
       {2, 1},
       {1, 1, 0},
       {1, 1, 0},
       1,
       -1,
       false,
       true,
       false,
       {"sorted: N = 4096: out of order: a[0] = 2 > a[1] = 1"}},
      {"sorted, then swapped",
       16,
       "",
       reversed16,
       swapped16,
       {60, 9, 0},
       {60, 9, 0},
       60,
       -1,
       true,
       true,
       false,
       {"N = 16: out of order: a[0] = 2 > a[1] = 1"}},
      {"leaves the data unsorted, again at a power",
       1048576,
       "",
       {2, 1},
       {2, 1},
       {2, 0, 3},
       {2, 0, 3},
       2,
       -1,
       true,
       true,
       true,
       {"N = 1048576: out of order: again"}},
      {"out of order again between the powers",
       17,
       "random",
       {2, 1},
       {2, 1},
       {1, 0, 0},
       {1, 0, 0},
       1,
       -1,
       true,
       false,
       true,
       {}},
      {"keeps the sum, changes the values",
       64,
       "",
       {4, 3, 2, 1},
       {1, 1, 4, 4},
       {5, 2, 2},
       {5, 2, 2},
       5,
       -1,
       true,
       true,
       false,
       {"N = 64: values changed: the result has a[1] = 1 where the sorted "
        "input has 2"}},
      {"loses a value",
       3,
       "sorted",
       {1, 2, 3},
       {0, 2, 3},
       {2, 0, 1},
       {2, 0, 1},
       2,
       -1,
       false,
       false,
       false,
       {"sorted: N = 3: values changed: the result has a[0] = 0 where the "
        "sorted input has 1"}},
      {"wrong on equal input",
       16,
       "equal",
       {5, 5},
       {5, 6},
       {1, 0, 1},
       {1, 0, 1},
       0,
       -1,
       false,
       true,
       false,
       {"equal: N = 16: values changed: the result has a[1] = 6"}},
      {"uncounted swaps",
       1048576,
       "",
       {2, 1},
       {1, 2},
       {1, 0, 0},
       {1, 0, 0},
       1,
       -1,
       true,
       true,
       false,
       {"N = 1048576: writes outside arrSwap/myCopy: 2 positions changed, "
        "more than 2 x 0 swaps + 0 copies can change"}},
      {"an uncounted write, with its hint",
       2,
       "values 2, 1",
       {2, 1},
       {1, 2},
       {1, 0, 1},
       {1, 0, 1},
       1,
       -1,
       false,
       false,
       false,
       {"values 2, 1: N = 2: writes outside arrSwap/myCopy: 2 positions "
        "changed, more than 2 x 0 swaps + 1 copies can change; a value "
        "written without arrSwap or myCopy is not counted: write a[j + 1] = "
        "key as myCopy(&key, 0, a, j + 1)"}},
      {"fakes its moves",
       64,
       "",
       {2, 1},
       {1, 2},
       {1, 1, 0},
       {1, 1, 0},
       1,
       0,
       true,
       true,
       false,
       {"N = 64: the result was not produced by the counted exchanges and "
        "copies: a[0] = 1, the counted moves give "}},
      {"uncounted compares",
       1048576,
       "",
       {2, 1},
       {1, 2},
       {0, 1, 0},
       {0, 1, 0},
       0,
       -1,
       true,
       true,
       false,
       {"N = 1048576: " + fewer + "1 needed"}},
      {"compares a value with itself",
       2,
       "values 1, 2",
       {1, 2},
       {1, 2},
       {6, 0, 0},
       {6, 0, 0},
       0,
       -1,
       false,
       false,
       false,
       {"values 1, 2: N = 2: " + fewer +
        "1 needed to know the order of 2 values); 6 more compared a value "
        "with itself or with one not in the input, which tells nothing of "
        "the order"}},
      {"compares values not in the input",
       2,
       "",
       {2, 1},
       {1, 2},
       {6, 1, 0},
       {6, 1, 0},
       0,
       -1,
       true,
       true,
       false,
       {"N = 2: " + fewer +
        "1 needed to know the order of 2 values); 6 more compared a value "
        "with itself or with one not in the input"}},
      {"compares values not in the input, again",
       1048576,
       "",
       {2, 1},
       {1, 2},
       {6, 1, 0},
       {6, 1, 0},
       0,
       -1,
       true,
       true,
       true,
       {"N = 1048576: fewer counted comparisons than any comparison sort "
        "needs: again"}},
      {"sets the counters by hand",
       1,
       "values 1",
       {1},
       {1},
       {20, 1, 0},
       {0, 0, 0},
       0,
       -1,
       false,
       false,
       false,
       {"values 1: N = 1: counters changed outside myCompare/arrSwap/myCopy: "
        "compares 20 counted by the primitives 0, swaps 1 counted by the "
        "primitives 0; the primitives were called from several threads at "
        "once, or the counters were set by hand"}},
      {"sets the counters by hand, again",
       16384,
       "",
       {1},
       {1},
       {20, 1, 0},
       {0, 0, 0},
       0,
       -1,
       true,
       true,
       true,
       {"N = 16384: counters changed outside myCompare/arrSwap/myCopy: "
        "again"}},
  };
  // Appended before the loop, so the declared sorts go through the same judging and the same line
  // checks as the others.
  for (const Row& row : more) rows.push_back(row);
  for (const Row& row : rows) {
    verdict::Sorted sorted;
    sorted.result = row.result;
    sorted.compares = row.reported.compares;
    sorted.swaps = row.reported.swaps;
    sorted.copies = row.reported.copies;
    // The counts of the primitives are set apart from the public ones above. Filling both from the
    // same column would make the rows about counters set by hand pass unnoticed.
    sorted.tallies.compares = row.counted.compares;
    sorted.tallies.swaps = row.counted.swaps;
    sorted.tallies.copies = row.counted.copies;
    sorted.tallies.informative = row.informative;
    sorted.movedAt = row.movedAt;
    // The value the counted moves give at movedAt. It is set for every row but matters only where
    // movedAt is not -1; the expected line there stops before the value, so 7 is not checked.
    sorted.moved = 7;
    const std::vector<verdict::Problem> problems = verdict::checkSort(
        row.values, sorted, {row.orderingBound, false, row.nonComparison});
    // One flag for each problem found, as sortLines takes them side by side. A sort with no
    // problem gets an empty list, whatever the row says.
    const std::vector<bool> again(problems.size(), row.again);
    const std::vector<std::string> lines = verdict::sortLines(
        row.N, row.input, sorted, problems, again, row.listed, "./v", 7);
    // Has to stop the test on a mismatch: the loop below goes by the number of lines produced and
    // indexes the expected ones, so an extra line would read past their end. It also holds the
    // rows that expect no line to exactly none.
    ASSERT_EQ(lines.size(), row.lines.size())
        << row.name << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
      // Only the start is compared, so a row may end where its point is made and leave out the
      // rest, such as the end of the command to reproduce or of a long hint.
      EXPECT_TRUE(lines[i].starts_with(row.lines[i])) << row.name << lines[i];
    }
  }
}

// A size not run says why: the limit passed, or it would not fit.
TEST(VerdictRenderTest, SaysWhyASizeWasSkipped) {
  // An empty Skip, one with no prediction, means the limit had already passed when the size came
  // up. A skip with a prediction gives the reasoning in numbers instead.
  EXPECT_EQ(verdict::skippedLine(64, "adversary", {}, 1),
            "adversary: N = 64: skipped: the limit of 1 s has passed");
  EXPECT_EQ(verdict::skippedLine(2, "", {}, 2.5),
            "N = 2: skipped: the limit of 2.5 s has passed");
  // Predicted 3.2 s with 1.5 s left: the line compares twice the prediction, 6.4 s, with what is
  // left, so a size can be skipped although the prediction by itself would just fit.
  const verdict::Skip predicted{
      verdict::Prediction{tools::Growth::kNSquared, 3.2}, 1.5};
  EXPECT_EQ(verdict::skippedLine(8192, "", predicted, 5),
            "N = 8192: skipped: at the measured growth (N^2) it would take "
            "about 3.2 s, and 2 times that (room for a busy machine) is more "
            "than the 1.5 s left of the limit of 5 s");
  // The time left can be below zero once the limit is overrun. The line must then say 0 s and not
  // -1 s, and the check below looks for that part alone.
  const verdict::Skip late{verdict::Prediction{tools::Growth::kNSquared, 3.2},
                           -1};
  EXPECT_NE(verdict::skippedLine(8192, "sorted", late, 5)
                .find("than the 0 s left of the limit of 5 s"),
            std::string::npos);
}

// A child that ended: how, where, and how to sort that array again.
TEST(VerdictRenderTest, SaysHowTheChildEndedAndHowToSortItAgain) {
  struct Row {
    Rule rule;
    const char* how;
    // Drops the closing words on the check preset, as in the last row: a sanitizer's report has
    // already been printed above.
    bool sanitizerReport;
    int64_t N;
    std::string input;
    std::string line;
  };
  // The input decides the command. An array by its values or a certification case is given by
  // --case, without the word "certification", and a named input by --input with its size and seed.
  // An empty name becomes random, and its N = 0 becomes --max-n 2. For kPastEnd the text in how is
  // not repeated in the line.
  const std::vector<Row> rows{
      {Rule::kEnded, "exit status 0", false, 0, "values",
       "values: N = 0: the body ended the program: exit status 0; reproduce: "
       "./v --case \"values\"; the check preset names the line"},
      {Rule::kEnded, "exit status 0", false, 4096, "sorted",
       "sorted: N = 4096: the body ended the program: exit status 0; "
       "reproduce: ./v --input sorted --max-n 4096 --seed 7; the check "
       "preset names the line"},
      {Rule::kPastEnd, "it touched the page after the array", false, 2,
       "sorted",
       "sorted: N = 2: the body read or wrote past the end of the array; "
       "reproduce: ./v --input sorted --max-n 2 --seed 7; the check preset "
       "names the line"},
      {Rule::kPastEnd, "", false, 0, "",
       "N = 0: the body read or wrote past the end of the array; reproduce: "
       "./v --input random --max-n 2 --seed 7; the check preset names the "
       "line"},
      {Rule::kEnded,
       "killed by SIGABRT (Aborted), after a sanitizer's report (above)", true,
       1023, "certification plateau m=16 copy n=1023",
       "certification plateau m=16 copy n=1023: N = 1023: the body ended the "
       "program: killed by SIGABRT (Aborted), after a sanitizer's report "
       "(above); reproduce: ./v --case \"plateau m=16 copy n=1023\""},
  };
  for (const Row& row : rows) {
    // The whole line is compared here, unlike the lines of a sort above, so the seed 7 shows up in
    // the commands that take one.
    EXPECT_EQ(verdict::endLine(row.rule, row.how, row.sanitizerReport, row.N,
                               row.input, "./v", 7),
              row.line);
  }
}

// The lines of the families, the probe and the other sizes.
TEST(VerdictRenderTest, SaysTheFamiliesAndTheSizesBetween) {
  // Counted from the jobs themselves, while the expected text below has 54425 written out; a
  // change to the families shows up here and in the rows of the last line.
  const int arrays = static_cast<int>(verdict::exhaustiveJobs().size());
  EXPECT_EQ(verdict::exhaustiveFamilyLine(0, arrays, arrays, "--fail-fast"),
            "exhaustive: ok (46234 permutations of N = 0 … 8 values, 8191 "
            "sequences of 0 and 1 of N = 0 … 12)");
  // Stopped at array 4 with more to come, so the line says where it stopped and names the flag
  // that did it. With all arrays run, as in the next check, it says "FAILED in" instead.
  EXPECT_EQ(verdict::exhaustiveFamilyLine(1, 4, arrays, "--fail-fast"),
            "exhaustive: FAILED at array 4 of 54425 (--fail-fast stopped "
            "there)");
  EXPECT_TRUE(verdict::exhaustiveFamilyLine(3, arrays, arrays, "--fail-fast")
                  .starts_with("exhaustive: FAILED in "));
  EXPECT_EQ(verdict::outsideLine(64),
            "adversary: N = 64: compared outside myCompare: the result is not "
            "in the order the counted comparisons fixed");
  // An input's sizes passed between its powers of two.
  std::vector<int64_t> others;
  // The same choice of sizes as in passedAll. Of the 34 sizes 0 to 33 the five powers 2, 4, 8, 16
  // and 32 fall out, which leaves 29, so 1 is counted among the others; with the 79 above 33 that
  // makes 108.
  for (const int64_t N : verdict::inputSizes(Settings{})) {
    if (!verdict::isPowerOfTwo(N)) others.push_back(N);
  }
  EXPECT_EQ(protocol::okMoreLine("sorted", static_cast<int>(others.size()),
                                 verdict::sizesText(others)),
            "sorted: ok at 108 more sizes (29 sizes of N = 0 … 33 and 79 "
            "other sizes to 4095)");
  std::vector<int64_t> all;
  // With every size from 0 to 33 there, powers of two included, the text gives the range with no
  // count. A gap in it turns the text into "29 sizes of N = 0 … 33", and one size alone into "1
  // size of".
  for (int64_t N = 0; N <= 33; ++N) all.push_back(N);
  all.push_back(35);
  EXPECT_EQ(verdict::sizesText(all), "N = 0 … 33 and 1 other size to 35");
  EXPECT_EQ(verdict::sizesText({5}), "1 size of N = 0 … 33");
  Tally none = verdict::startingTally(Settings{});
  // Both fields must be cleared for "at no size": the starting tally has them at their full
  // extent, and -1 is the value for no small size.
  none.otherInputsPower = 0;
  none.otherInputsSmall = -1;
  EXPECT_EQ(verdict::otherInputsTried(none), "at no size");
}

// A warning when the compares grow faster than N log N, once enough sizes
// from N = 1024 up show it.
TEST(VerdictRenderTest, WarnsOfQuadraticGrowth) {
  struct Row {
    const char* name;
    double (*compares)(double);
    double largest;
    std::optional<std::string> warning;
  };
  // At N = 16384, N log2 N is 16384 x 14 = 229376. Lomuto's 16384 x 16383 / 2 = 134209536 compares
  // are 585 times that, and the cubic 2^42 about 1.92e+07 times. The last row grows as N^2 too,
  // but has just 1024 and 2048 to show it, so no warning is given.
  const std::vector<Row> rows{
      {"Lomuto's partition on sorted input",
       [](double n) { return n * (n - 1) / 2; }, 16384,
       "warning: sorted: 134209536 compares at N = 16384 (585 N log2 N), "
       "quadratic on this input"},
      {"cubic", [](double n) { return n * n * n; }, 16384,
       "warning: sorted: 4398046511104 compares at N = 16384 (1.92e+07 N log2 "
       "N), cubic on this input"},
      {"N log N", [](double n) { return n * std::log2(n); }, 16384,
       std::nullopt},
      {"only two sizes from 1024 up", [](double n) { return n * n; }, 2048,
       std::nullopt},
  };
  for (const Row& row : rows) {
    std::vector<double> sizes;
    std::vector<double> compares;
    // Doubling from 2 gives the sweep's sizes, 14 of them up to 16384, and a double holds each
    // exactly. The five from 1024 up are enough for a warning.
    for (double n = 2; n <= row.largest; n *= 2) {
      sizes.push_back(n);
      compares.push_back(row.compares(n));
    }
    // Compares optionals, so a row without a warning expects none at all and not an empty text.
    EXPECT_EQ(verdict::growthWarning("sorted", sizes, compares), row.warning)
        << row.name;
  }
}

}  // namespace
