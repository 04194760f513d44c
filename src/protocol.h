// What the programs of sortbench say to each other, stated once: the
// --version text by which a tool knows a sortbench program and its sort
// body, where a program's timing twin and verdict live beside it, and the
// lines of a verdict. The harness and the verdict write with these; the
// tools read with them. (The data file and the console report are in
// sweep_format.h.)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// --version: "<program> <version>", then "sort body: <body>", where a
// timing twin adds the twin note to its body's name.
inline constexpr std::string_view kSortBodyLabel = "sort body: ";
inline constexpr std::string_view kTwinNote = " (uncounted timing twin)";

// The whole --version text of a program, ended by a line feed.
std::string versionText(std::string_view program, std::string_view version,
                        std::string_view body, bool timingTwin);

// The sort body that a program's --version text names, and whether the
// program is a timing twin; none when the text is not a sortbench
// program's.
struct SortBody {
  std::string body;
  bool timingTwin = false;
};
std::optional<SortBody> readSortBody(std::string_view versionText);

// Where a counted program's timing twin and verdict live: in these folders
// beside it in a build folder, and below kInstalledHelpers of the prefix
// when installed (the program itself in <prefix>/bin). The build reads
// these three lines too; keep each on one line as it is.
inline constexpr std::string_view kTwinFolder = "timing";
inline constexpr std::string_view kVerdictFolder = "verdict";
inline constexpr std::string_view kInstalledHelpers = "libexec/sortbench";

// The verdict on a sort body. Its first line names the body; then, for
// each size, either "N = <N>: ok (<c> compares, <s> swaps, <p> copies)" or
// one line "N = <N>: <problem>" per rule the body broke there; then one of
// the last lines.
inline constexpr std::string_view kVerdictHeader = "verdict on the sort body ";

// The rules of the verdict: each problem line starts with the rule's words.
enum class Rule { kOrder, kValues, kWrites, kCompares, kRand };
struct RuleText {
  Rule rule;
  std::string_view name;   // short, for tables: "order"
  std::string_view start;  // how its problem line starts after "N = <N>: "
};
inline constexpr std::array<RuleText, 5> kRules{{
    {Rule::kOrder, "order", "out of order: "},
    {Rule::kValues, "values", "values changed: "},
    {Rule::kWrites, "writes", "writes outside arrSwap/myCopy: "},
    {Rule::kCompares, "compares",
     "fewer counted comparisons than any comparison sort needs: "},
    {Rule::kRand, "rand", "the body drew from rand() (or seeded it): "},
}};
const RuleText& ruleText(Rule rule);

// The lines of a verdict, as written and as read back.
std::string headerLine(std::string_view body);
std::string okLine(int64_t N, int64_t compares, int64_t swaps, int64_t copies);
// "<rule's words><detail>": what a size's problem line says after its N.
std::string problemText(Rule rule, std::string_view detail);
// "N = <N>: <text>".
std::string sizeLine(int64_t N, std::string_view text);
std::string timeLimitLine(double seconds, int64_t N);
std::string passedLine(int sizes);
std::string failedLine(std::string_view sizes);  // "2, 4, 64"
inline constexpr std::string_view kUnfinishedLine =
    "verdict: FAILED: the body did not finish within the limit";

struct VerdictLine {
  enum class Kind { kHeader, kOk, kProblem, kTimeLimit, kPassed, kFailed };
  Kind kind = Kind::kHeader;
  int64_t N = 0;             // of a size's line, and of the time limit's
  Rule rule = Rule::kOrder;  // of a problem line
  std::string text;          // the body of a header, the rest of a line
};
// Reads one line of a verdict; none when it is not one.
std::optional<VerdictLine> readVerdictLine(std::string_view line);

}  // namespace protocol
