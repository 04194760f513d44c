// The lines of a verdict on a sort body, stated once: the verdict writes
// them, sortbench-compare reads them back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "size_line.h"

namespace protocol {

// The verdict on a sort body. Its first line names the body; then, for
// each power of two of each input it checks, either "<input>: N = <N>: ok
// (<c> compares, <s> swaps, <p> copies)" or one line "<input>: N = <N>:
// <problem>" per rule the body broke there (the sweep's own random input
// without the "<input>: "; a certification case's input is
// "certification <identity>", an array of the exhaustive families
// "values <v>, <v>, ..."). The other sizes of an input are said in one line,
// "<input>: ok at <k> more sizes (<which>)", but for the first size at
// which each rule was broken; a rule broken at several sizes of an input is
// summed up as "<input>: <rule's words> at <k> sizes, N = <first> …
// <last>". Then warnings about the growth of the work on an input, sizes
// skipped for the time limit, a line on the certification set and one on
// the exhaustive families; then the last line, which starts "verdict: ".
// These lines, and no others, are the verdict's standard output, which
// sortbench-compare reads; what the body itself writes, to its standard
// output or error, reaches the user on the verdict's standard error, each
// line after "body: " (its control characters escaped), so that none of
// it can be taken for a verdict's line.
// The header's second line gives the seed from which every array of the
// run but the sweep's own data, the certification set and the exhaustive
// families was drawn: "seed: <S> (--seed <S> sorts the same arrays
// again)".
inline constexpr std::string_view kVerdictHeader = "verdict on the sort body ";
inline constexpr std::string_view kSeedStart = "seed: ";
inline constexpr std::string_view kVerdictStart = "verdict: ";
// How the last line of a failed verdict goes on after kVerdictStart.
inline constexpr std::string_view kFailedWords = "FAILED: ";
inline constexpr std::string_view kBodyOutput = "body: ";
// The passing line of a body that declares its moves uncounted (a
// reference, such as std::sort) starts "verdict: passed " and this.
inline constexpr std::string_view kReferenceNote =
    "as a reference (moves not counted) ";
// That of a body that declares it compares nothing (a radix sort).
inline constexpr std::string_view kNonComparisonNote =
    "as a non-comparison sort (comparisons not bounded) ";

// The rules of the verdict: each problem line starts with the rule's words.
enum class Rule {
  kOrder,
  kValues,
  kWrites,
  kCompares,
  kRand,
  kCounters,
  kMoves,
  kOutside,
  kEnded,
  kPastEnd,
  kSweepCounts,
};
struct RuleText {
  Rule rule;
  std::string_view name;   // short, for tables and the last line: "order"
  std::string_view start;  // how its problem line starts after "N = <N>: "
};
inline constexpr std::array<RuleText, 11> kRules{{
    {Rule::kOrder, "order", "out of order: "},
    {Rule::kValues, "values", "values changed: "},
    {Rule::kWrites, "writes", "writes outside arrSwap/myCopy: "},
    {Rule::kCompares, "compares",
     "fewer counted comparisons than any comparison sort needs: "},
    {Rule::kRand, "rand", "the body drew from rand() (or seeded it): "},
    {Rule::kCounters, "counters",
     "counters changed outside myCompare/arrSwap/myCopy: "},
    {Rule::kMoves, "moves",
     "the result was not produced by the counted exchanges and copies: "},
    {Rule::kOutside, "outside", "compared outside myCompare: "},
    {Rule::kEnded, "ended", "the body ended the program: "},
    {Rule::kPastEnd, "past-end",
     "the body read or wrote past the end of the array"},
    {Rule::kSweepCounts, "sweep-counts", "counts differ from the sweep's: "},
}};
// Why a body's counts in the counted program's sweep may differ from what
// the verdict's runner counted on the same data: said by the verdict and
// by sortbench-compare's report.
inline constexpr std::string_view kSweepCountsCause =
    "a body that is not deterministic, or that tells the counted program "
    "from the verdict's runner";
const RuleText& ruleText(Rule rule);
// A rule's words without the ": " that a problem line continues them
// with: "out of order".
std::string_view ruleWords(Rule rule);

// The lines of a verdict, as written and as read back.
std::string headerLine(std::string_view body);
std::string seedLine(uint64_t seed);
std::string okLine(int64_t N, int64_t compares, int64_t swaps, int64_t copies,
                   std::string_view input = "");
// "<rule's words><detail>": what a size's problem line says after its N.
std::string problemText(Rule rule, std::string_view detail = "");
// What the sweep-counts rule says after its words, of the first size where
// the counts differ: "the verdict's runner counted <c> compares, <s> swaps,
// <p> copies, the counted program's sweep <c> compares, <s> swaps, <p>
// copies[, and differs at N = <others>]; <kSweepCountsCause>"; where the
// sweep counted nothing at that size, "the counted program's sweep counted
// nothing there (<how it ended>)".
std::string sweepCountsText(const std::array<int64_t, 3>& runner,
                            const std::optional<std::array<int64_t, 3>>& sweep,
                            std::string_view ended, std::string_view others);
// "skipped: <why>": a size not run, for the time limit.
std::string skippedText(std::string_view why);
// "warning: <input>: <text>".
std::string warningLine(std::string_view input, std::string_view text);
// "certification: ok (<cases> cases)", "certification: FAILED in <failed>
// of <cases> cases"; when the run stopped after <run> of the cases (at its
// first failure, or at the time limit), "certification: FAILED at case
// <run> of <cases> (--fail-fast stopped there)" or "certification: ok in
// <run> of <cases> cases (the time limit stopped there)"; stopper names
// what stopped it.
std::string certificationLine(int failed, int run, int cases,
                              std::string_view stopper = "--fail-fast");
// The same of the exhaustive families: "exhaustive: ok (<what>)",
// "exhaustive: FAILED in <failed> of <arrays> arrays", "exhaustive: FAILED
// at array <run> of <arrays> (--fail-fast stopped there)", "exhaustive: ok
// in <run> of <arrays> arrays (the time limit stopped there)".
std::string exhaustiveLine(int failed, int run, int arrays,
                           std::string_view what,
                           std::string_view stopper = "--fail-fast");
// "<input>: ok at <count> more sizes (<which>)".
std::string okMoreLine(std::string_view input, int count,
                       std::string_view which);
// "[<input>: ]<rule's words> at <count> sizes, N = <first> … <last>".
std::string repeatedLine(std::string_view input, Rule rule, int count,
                         int64_t first, int64_t last);
// "body: <line>": a line the body wrote.
std::string bodyLine(std::string_view line);
// A line of a sanitizer's report on the body, as the verdict relays it
// from the report's own file.
inline constexpr std::string_view kSanitizerOutput = "sanitizer: ";
std::string sanitizerLine(std::string_view line);
// The line after the header of a verdict whose body ran without its
// sandbox.
inline constexpr std::string_view kNoSandboxLine =
    "no sandbox (--no-sandbox): the body ran where it could reach the "
    "verdict's files and processes";
std::string timeLimitLine(double seconds, int64_t N,
                          std::string_view input = "");
// "verdict: passed <what>", "verdict: passed up to <what>" and
// "verdict: FAILED: <what>".
std::string passedLine(std::string_view what);
std::string passedUpToLine(std::string_view what);
std::string failedLine(std::string_view what);
// "verdict: nothing checked[ as a reference (moves not counted)][ as a
// non-comparison sort (comparisons not bounded)]: the time limit of
// <seconds> s passed before the first size": read as a passing line up to
// a size, as the verdict exits with 0.
std::string nothingCheckedLine(double seconds, bool reference,
                               bool nonComparison = false);

// The limits a body's sandbox holds it to, and how the end of a body that
// one of them stopped is said, in its problem line and in the last line:
// "stopped: memory limit (2 GiB)", "stopped: process limit (64)",
// "stopped: processor time limit (120 s)", "stopped: file size limit
// (256 MiB)", the amount in brackets as the limit was given.
enum class Limit { kMemory, kProcesses, kProcessorTime, kFileSize };
inline constexpr std::string_view kStoppedStart = "stopped: ";
// "memory limit", "process limit", ...
std::string_view limitWords(Limit limit);
// "stopped: <limit's words> (<amount>)", without the brackets for an empty
// amount.
std::string stoppedText(Limit limit, std::string_view amount);
// A limit that stopped the body, as a verdict's output says it.
struct StoppedBy {
  Limit limit = Limit::kMemory;
  std::string text;  // "stopped: process limit (64)"
};
// The limit that stopped the body in the output (standard output) of a
// verdict, read from its problem lines of an end and its last line; none
// when no limit stopped it.
std::optional<StoppedBy> readStopped(std::string_view output);

struct VerdictLine {
  enum class Kind {
    kHeader,
    kSeed,
    kOk,
    kProblem,
    kSkipped,
    kWarning,
    kCertification,
    kExhaustive,
    kOkMore,
    kRepeated,
    kBody,
    kTimeLimit,
    kPassed,
    kPassedUpTo,
    kFailed,
    kDatasheet,  // the datasheet's first line, or one of its fields
    kNoSandbox   // kNoSandboxLine
  };
  Kind kind = Kind::kHeader;
  std::string input;           // of a size's line: "" for the sweep's own
  int64_t N = 0;               // of a size's line, and of the time limit's
  Rule rule = Rule::kOrder;    // of a problem line and a repeated one
  bool reference = false;      // a passing line of a reference
  bool nonComparison = false;  // a passing line of a non-comparison sort
  std::string text;            // the body of a header, the rest of a line
  uint64_t seed = 0;           // of the seed's line
  // The counts of an ok line.
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
};
// Reads one line of a verdict; none when it is not one.
std::optional<VerdictLine> readVerdictLine(std::string_view line);

// The datasheet of a body that passed: after the last line, a block that
// starts "datasheet:" and gives one field a line, each "  <field>: <value>"
// (two blanks first), in the order of kDatasheetFields:
//   stable: yes (...) | no (N = 3: [2, 2, 1] → positions 0 and 1 swapped;
//     <command>) | not known (<why>)
//   extra memory: heap <class>; stack <class> (<bytes> at N = <N>) on random
//   extra memory at most: the same, on the input where it is largest
//   in place: yes | no (<why>) | not known (<why>)
//   adaptive: <input> <r>×, ... the compares of random at N = <N>; moves:
//     <input> <r>×, ...
//   worst input found: <input>, compares ~ <class> (<r>× random's at N = <N>)
// where a class is none, ~ log N, ~ N or ~ N log N. Compare reads the last
// line before the block as the verdict's last.
inline constexpr std::string_view kDatasheetStart = "datasheet:";
inline constexpr std::string_view kDatasheetIndent = "  ";
inline constexpr std::array<std::string_view, 6> kDatasheetFields{
    "stable",   "extra memory", "extra memory at most",
    "in place", "adaptive",     "worst input found"};
struct DatasheetField {
  std::string field;
  std::string value;
};
std::string datasheetLine(const DatasheetField& field);
// One field's line; none when the line is not one of kDatasheetFields.
std::optional<DatasheetField> readDatasheetLine(std::string_view line);
// The fields of the datasheet in the output of a verdict: those after its
// "datasheet:" line, in order; none without one.
std::vector<DatasheetField> readDatasheet(std::string_view output);

}  // namespace protocol
