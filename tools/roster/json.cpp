/*
 * Writes a roster as one indented JSON object that ends in a newline. The text is built from the
 * inside out: jsonString(), number() and boolean() make values, member() puts a key before one,
 * and list() wraps finished items in brackets. Since list() does not indent again what it is
 * given, each caller must pass the depth at which its text will stand.
 */
#include "json.h"

#include <cmath>
#include <vector>

#include "gnuplot.h"
#include "render.h"

namespace roster {

namespace {

using compare::jsonString;

// A double as JSON holds it: the shortest text that reads back the same,
// null where JSON has no number for it.
std::string number(double value) {
  return std::isfinite(value) ? tools::exactNumber(value) : "null";
}

// The outcome as a key of the file, stable whatever the table shows.
std::string_view outcomeKey(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDoesNotCompile:
      return "does_not_compile";
    case Outcome::kStopped:
      return "stopped";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kEnded:
      return "ended";
    case Outcome::kPassed:
      return "passed";
  }
  // Reached only by a value that is none of the cases above; the function still has to return a
  // key.
  return "ended";
}

// Items, each already JSON, as an array or object (open, close) whose
// items are indented to depth + 1.
std::string list(char open, const std::vector<std::string>& items, char close,
                 int depth) {
  // An empty list stays on one line, as [] or {}.
  if (items.empty()) return std::string{open, close};
  // Two spaces a level: at depth 1 the items stand 4 spaces in and the closing bracket 2. The
  // opening bracket gets no indent, because it follows a key or the indent that the outer list
  // wrote.
  const std::string inner(2 * static_cast<size_t>(depth + 1), ' ');
  std::string text(1, open);
  for (size_t k = 0; k < items.size(); ++k) {
    // The comma goes before every item but the first, as JSON allows none after the last.
    text += k == 0 ? "\n" : ",\n";
    text += inner;
    text += items[k];
  }
  text += '\n';
  text.append(2 * static_cast<size_t>(depth), ' ');
  return text + close;
}

// The value must be JSON already: plain text has to pass through jsonString() first, or it would
// stand there without quotes.
std::string member(std::string_view key, const std::string& json) {
  return jsonString(key) + ": " + json;
}

std::string strings(const std::vector<std::string>& texts, int depth) {
  std::vector<std::string> items;
  for (const std::string& text : texts) items.push_back(jsonString(text));
  return list('[', items, ']', depth);
}

std::string boolean(bool value) { return value ? "true" : "false"; }

// depth is that of the row's own braces. Its lists stand at depth + 1 and the objects inside them
// at depth + 2, so 3 and 4 for the 2 that jsonRoster() passes.
std::string rowObject(const Row& row, int depth) {
  std::vector<std::string> rules;
  for (const RuleOutcome& rule : row.rules) {
    // A rule held when it has no failure text, so "held" is true exactly when "failure" is "".
    rules.push_back(list('{',
                         {member("name", jsonString(rule.name)),
                          member("held", boolean(rule.failure.empty())),
                          member("failure", jsonString(rule.failure))},
                         '}', depth + 2));
  }
  std::vector<std::string> datasheet;
  for (const protocol::DatasheetField& field : row.datasheet) {
    // A datasheet field becomes a key of one object, not an object of its own as a rule or a time
    // does.
    datasheet.push_back(member(field.field, jsonString(field.value)));
  }
  std::vector<std::string> times;
  for (const TimeRatio& time : row.times) {
    times.push_back(list(
        '{',
        {member("N", std::to_string(time.N)),
         member("ratio", number(time.ratio)), member("low", number(time.low)),
         member("high", number(time.high)),
         member("significant", boolean(time.significant))},
        '}', depth + 2));
  }
  // An empty rule is written as null, while an empty verdict stays "". Of the trace only its
  // presence is told.
  return list('{',
              {member("name", jsonString(row.name)),
               member("outcome", jsonString(outcomeKey(row.outcome))),
               member("verdict", jsonString(row.verdict)),
               member("rule", row.rule.empty() ? "null" : jsonString(row.rule)),
               member("compiles", boolean(row.compiles)),
               member("sizes_passed", std::to_string(row.sizesPassed)),
               member("largest_passed", std::to_string(row.largestPassed)),
               member("build_errors", strings(row.buildErrors, depth + 1)),
               member("rules", list('[', rules, ']', depth + 1)),
               member("datasheet", list('{', datasheet, '}', depth + 1)),
               member("times", list('[', times, ']', depth + 1)),
               member("seconds", number(row.seconds)),
               member("from_cache", boolean(row.fromCache)),
               member("has_trace", boolean(!row.trace.empty())),
               member("verdict_output", jsonString(row.verdictOutput))},
              '}', depth);
}

}  // namespace

std::string jsonRoster(const Roster& roster) {
  std::vector<std::string> sizes;
  for (const int64_t N : roster.sizes) sizes.push_back(std::to_string(N));
  std::vector<std::string> rows;
  // A row stands at depth 2: inside the submissions array at 1, inside the whole object at 0.
  for (const Row& row : roster.rows) rows.push_back(rowObject(row, 2));
  return list('{',
              {member("tool", jsonString("sortbench-roster")),
               member("version", jsonString(roster.version)),
               member("sandboxed", boolean(roster.sandboxed)),
               member("sanitized", boolean(roster.sanitized)),
               member("limits", strings(roster.limits, 1)),
               member("reference", roster.reference.empty()
                                       ? "null"
                                       : jsonString(roster.reference)),
               member("sizes", list('[', sizes, ']', 1)),
               member("submissions", list('[', rows, ']', 1))},
              '}', 0) +
         "\n";
}

}  // namespace roster
