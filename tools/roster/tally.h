// What a roster found, submission by submission: plain data, made by the
// run (each submission's result) and turned into text by the renderers
// (markdown, CSV, JSON, JUnit XML, the page), which compute nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "verdict_lines.h"

namespace roster {

// How a submission came out, in the order a table sorts them worst first.
enum class Outcome {
  kDoesNotCompile,  // its build failed (or a limit stopped the build)
  kStopped,         // a limit of the sandbox stopped it (stopped)
  kFailed,          // its verdict failed
  kEnded,           // it ended before a verdict: Slurm ended its task, ...
  kPassed,          // its verdict passed
};

// One rule of the verdict on a submission: for JUnit, a test case each.
struct RuleOutcome {
  std::string name;     // the rule's short name (protocol::kRules), or
                        // "compiles", "verdict"
  std::string failure;  // the verdict's line that says it was broken; ""
                        // when it held
};

// A submission's median time against the reference's, at one size, as
// sortbench-compare computes it: the ratio of medians with its interval.
struct TimeRatio {
  int64_t N = 0;
  double ratio = 0;
  double low = 0;
  double high = 0;
  bool significant = false;  // the interval leaves out 1
};

struct Row {
  std::string name;  // the submission's name: its file or folder's name
  Outcome outcome = Outcome::kEnded;
  // The row's words: "passed", "FAILED: out of order at N = 3 (values 2,
  // 1, 3)", "does not compile", "stopped: memory limit (2 GiB)", ...
  std::string verdict;
  std::string rule;  // the short name of the first rule broken, or ""
  // The first lines of the compiler's errors, paths relative to the
  // submission, when it does not compile.
  std::vector<std::string> buildErrors;
  bool compiles = false;
  // The sizes whose every check passed: how many, and the largest (0, 0
  // for none).
  int64_t sizesPassed = 0;
  int64_t largestPassed = 0;
  std::vector<RuleOutcome> rules;  // every rule, held or broken
  std::string verdictOutput;       // the verdict's whole standard output
  std::vector<protocol::DatasheetField> datasheet;  // where it gave one
  std::string trace;  // the JSON of its sort at N = 32, for the player, or ""
  std::vector<TimeRatio> times;  // with a reference to time against
  double seconds = 0;            // its build and verdict, wall time
  bool fromCache = false;        // kept from an earlier run
};

struct Roster {
  std::vector<Row> rows;       // in the order the submissions were given
  bool sandboxed = true;       // false: --no-sandbox, said by every output
  bool sanitized = true;       // false: --no-sanitize
  std::string reference;       // the name of what --time timed against, or ""
  std::vector<int64_t> sizes;  // the sizes timed
  std::string version;         // sortbench's version line
  // The limits every submission ran under, as the rows say them: "time
  // limit 60 s", "memory limit 2 GiB", ...
  std::vector<std::string> limits;
};

// The words of an outcome in a table's column: "passed", "FAILED", ...
std::string_view outcomeWord(Outcome outcome);

}  // namespace roster
