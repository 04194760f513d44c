/*
 * Makes one roster row from a task's result and its verdict's output. rowOf returns early for a
 * submission that did not compile; otherwise it reads the output into parsed lines and their
 * texts, from which countSizes and addRules fill the row. It then picks the outcome by precedence:
 * how the task ended, a limit named in the output, a failed line, a passed line, and last a
 * verdict without a usable final line. The row's rules start with "compiles" and finish with
 * "verdict", with the verdict's own rules between them if it compiled.
 */
#include "rows.h"

#include <algorithm>
#include <optional>
#include <set>

#include "key_lines.h"
#include "text.h"

namespace roster {

namespace {

using protocol::VerdictLine;
using Kind = protocol::VerdictLine::Kind;

// The first line of text that is not blank, or "".
std::string firstLine(std::string_view text) {
  // The added line feed closes a last line that has none. The line found is returned as a copy,
  // since whole ends with this function.
  const std::string whole = std::string(text) + "\n";
  for (const std::string_view line : tools::wholeLines(whole)) {
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
      return std::string(line);
    }
  }
  return "";
}

// The sizes of the sweep's own input that passed every check: its ok
// lines, but at sizes where some input broke a rule.
void countSizes(const std::vector<VerdictLine>& lines, Row& row) {
  // The broken sizes are gathered in a pass of their own because a problem may be printed after
  // the ok line of its size. With ok lines at 4, 8 and 16 and a problem at 8, two sizes passed and
  // the largest is 16. The sets count a size once however many lines name it.
  std::set<int64_t> broken;
  for (const VerdictLine& line : lines) {
    if (line.kind == Kind::kProblem) broken.insert(line.N);
  }
  std::set<int64_t> passed;
  for (const VerdictLine& line : lines) {
    if (line.kind == Kind::kOk && line.input.empty() &&
        broken.count(line.N) == 0) {
      passed.insert(line.N);
    }
  }
  row.sizesPassed = static_cast<int64_t>(passed.size());
  // A set is ordered, so its last element is the largest size.
  row.largestPassed = passed.empty() ? 0 : *passed.rbegin();
}

// Every rule of the verdict, each with the first line that broke it.
void addRules(const std::vector<VerdictLine>& lines,
              const std::vector<std::string_view>& texts, Row& row) {
  for (const protocol::RuleText& rule : protocol::kRules) {
    RuleOutcome outcome{std::string(rule.name), ""};
    for (size_t i = 0; i < lines.size(); ++i) {
      if ((lines[i].kind == Kind::kProblem ||
           lines[i].kind == Kind::kRepeated) &&
          lines[i].rule == rule.rule) {
        outcome.failure = std::string(texts[i]);
        break;
      }
    }
    row.rules.push_back(std::move(outcome));
  }
}

}  // namespace

std::string problemWords(const VerdictLine& problem) {
  std::string words(protocol::ruleWords(problem.rule));
  words += " at N = " + std::to_string(problem.N);
  if (!problem.input.empty()) words += " (" + problem.input + ")";
  return words;
}

Row rowOf(std::string_view name, const TaskResult& result,
          std::string_view output, std::string_view errors, std::string trace,
          double timeLimit) {
  Row row;
  row.name = std::string(name);
  row.seconds = result.seconds;
  row.compiles = result.end != TaskResult::End::kDoesNotCompile;
  // This must be the first rule pushed, since the branch below sets its failure through front().
  row.rules.push_back({"compiles", ""});
  if (!row.compiles) {
    row.outcome = Outcome::kDoesNotCompile;
    row.verdict = "does not compile";
    // A limit that stopped the build leaves the outcome at kDoesNotCompile and is only added to
    // the verdict in brackets.
    if (!result.stopped.empty()) {
      row.verdict +=
          " (" + std::string(protocol::kStoppedStart) + result.stopped + ")";
    }
    row.rule = "compiles";
    row.buildErrors = result.errors;
    // With no compiler error to show, the verdict's words stand in, because an empty failure would
    // read as a rule that was kept.
    row.rules.front().failure =
        result.errors.empty() ? row.verdict : result.errors.front();
    return row;
  }
  row.verdictOutput = std::string(output);
  std::vector<VerdictLine> lines;
  std::vector<std::string_view> texts;
  std::optional<VerdictLine> last;
  std::string_view lastText;  // the whole last line
  std::optional<VerdictLine> firstProblem;
  for (const std::string_view text : tools::wholeLines(output)) {
    const std::optional<VerdictLine> line = protocol::readVerdictLine(text);
    // A line that is no verdict line is left out of both vectors, which keeps their indexes
    // matched.
    if (!line) continue;
    if (line->kind == Kind::kPassed || line->kind == Kind::kPassedUpTo ||
        line->kind == Kind::kFailed) {
      // A later closing line replaces an earlier one, so the last in the output decides.
      last = line;
      lastText = text;
    }
    if (line->kind == Kind::kProblem && !firstProblem) firstProblem = line;
    lines.push_back(*line);
    texts.push_back(text);
  }
  countSizes(lines, row);
  addRules(lines, texts, row);
  row.datasheet = protocol::readDatasheet(output);
  // A limit that stopped the body says so first, whatever else broke, at
  // the first size it stopped.
  std::optional<std::string> stopped;
  std::string at;
  const std::optional<protocol::StoppedBy> limit =
      protocol::readStopped(output);
  // The search ends at the first line that shows a limit, so the size named is the earliest in
  // output order. A problem line counts only if it holds the limit's text, and it alone also gives
  // the row a rule.
  for (const VerdictLine& line : lines) {
    if (line.kind == Kind::kTimeLimit) {
      stopped = std::string(protocol::kStoppedStart) + "time limit (" +
                secondsText(timeLimit) + " s)";
    } else if (line.kind == Kind::kProblem && limit &&
               line.text.find(limit->text) != std::string::npos) {
      stopped = limit->text;
      row.rule = std::string(protocol::ruleText(line.rule).name);
    }
    if (stopped) {
      at = " at N = " + std::to_string(line.N) +
           (line.input.empty() ? "" : " (" + line.input + ")");
      break;
    }
  }
  // The output names a limit but no line ties it to a size: the limit is still reported, and at
  // stays empty.
  if (limit && !stopped) stopped = limit->text;
  std::string verdictFailure;
  // The result file's word on how the task ended goes before anything the output says, even a
  // closing line that was already printed.
  if (result.end == TaskResult::End::kStopped) {
    row.outcome = Outcome::kStopped;
    row.verdict = std::string(protocol::kStoppedStart) + result.stopped;
    verdictFailure = row.verdict;
  } else if (result.end == TaskResult::End::kEnded) {
    row.outcome = Outcome::kEnded;
    row.verdict = std::string(kEndedStart) + result.ended;
    verdictFailure = row.verdict;
  } else if (stopped) {
    row.outcome = Outcome::kStopped;
    row.verdict = *stopped + at;
    // The verdict's own closing line is preferred as the failure; the row's words serve when it
    // was stopped before printing one.
    verdictFailure = last ? std::string(lastText) : row.verdict;
  } else if (last && last->kind == Kind::kFailed) {
    row.outcome = Outcome::kFailed;
    row.verdict =
        std::string(protocol::kFailedWords) +
        (firstProblem
             ? problemWords(*firstProblem)
             : std::string(lastText.substr(protocol::kVerdictStart.size() +
                                           protocol::kFailedWords.size())));
    if (firstProblem) {
      row.rule = std::string(protocol::ruleText(firstProblem->rule).name);
    }
    verdictFailure = std::string(lastText);
  } else if (last && result.verdictStatus == 0) {
    row.outcome = Outcome::kPassed;
    // "passed up to N = 4096 (the time limit)": a time limit that stopped
    // the checks before the largest size; what was checked below it, which
    // the verdict's line lists, is the verdict's whole output's to say.
    row.verdict = "passed";
    if (last->kind == Kind::kPassedUpTo) {
      row.verdict =
          std::string(lastText.substr(protocol::kVerdictStart.size()));
      // The verdict is cut at its first bracket and the short reason put in its place; a line
      // without a bracket stays whole.
      if (const size_t detail = row.verdict.find(" (");
          detail != std::string::npos) {
        row.verdict.resize(detail);
        row.verdict += " (the time limit)";
      }
    }
    // Only a passed row is given the trace.
    row.trace = std::move(trace);
  } else {
    // A verdict that said no last line: what it said on standard error.
    row.outcome = Outcome::kEnded;
    const std::string why = firstLine(errors);
    row.verdict = std::string(kEndedStart) +
                  "the verdict gave none (exit "
                  "status " +
                  std::to_string(result.verdictStatus) + ")" +
                  (why.empty() ? "" : ": " + why);
    verdictFailure = row.verdict;
  }
  // For a passed row the failure is still empty here, which marks the rule as kept.
  row.rules.push_back({"verdict", verdictFailure});
  return row;
}

}  // namespace roster
