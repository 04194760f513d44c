#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "render.h"
#include "render_text.h"
#include "verdict_lines.h"

namespace roster {

namespace {

// The name of the case that says whether a submission compiled.
constexpr std::string_view kCompilesCase = "compiles";
// The name of the case of a verdict that said no rule broken but did not
// pass (a limit stopped the body, its task ended).
constexpr std::string_view kVerdictCase = "verdict";

// text as XML 1.0 character data or an attribute's value: what no XML
// parser may read written as \xNN (printable), then & < > " ' as entities
// and, in an attribute, tab, line feed and carriage return as character
// references, which attribute normalisation would turn into blanks.
std::string xml(std::string_view text, bool attribute) {
  std::string out;
  for (const char c : printable(text, true)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\'':
        out += attribute ? "&apos;" : "'";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One case of the suite, as JUnit readers take it.
struct Case {
  enum class End { kPassed, kFailure, kError, kSkipped } end = End::kPassed;
  std::string classname;
  std::string name;
  std::string message;  // of a failure, an error or a skip
  std::string type;     // of a failure or an error
  std::string text;     // the failure's or error's body
  double seconds = 0;
};

// Whether the row's rules name a case other than "compiles".
bool rulesBeyondCompiles(const Row& row) {
  return std::any_of(
      row.rules.begin(), row.rules.end(),
      [](const RuleOutcome& rule) { return rule.name != kCompilesCase; });
}

// The cases of a row: "compiles", then each of its rules (a row that does
// not compile and names none gets each rule of the verdict and "verdict",
// skipped), and "verdict" where the row did not pass and no rule says
// why. A broken rule is a failure; the verdict of a task that ended
// before its end (not the submission's doing) an error, and the rules it
// did not see broken skipped. The row's wall time is that of its first
// case.
std::vector<Case> casesOf(const Row& row) {
  const auto words = [&row] {
    return row.verdict.empty() ? std::string(outcomeWord(row.outcome))
                               : row.verdict;
  };
  const Case::End broken =
      row.outcome == Outcome::kEnded ? Case::End::kError : Case::End::kFailure;
  std::vector<Case> cases;
  Case compiles{
      Case::End::kPassed, row.name, std::string(kCompilesCase), "", "", "",
      row.seconds};
  if (!row.compiles) {
    compiles.end = Case::End::kFailure;
    compiles.message = words();
    for (const RuleOutcome& rule : row.rules) {
      if (rule.name == kCompilesCase && !rule.failure.empty()) {
        compiles.message = rule.failure;
      }
    }
    compiles.type = "does not compile";
    for (const std::string& line : row.buildErrors) {
      compiles.text += line + "\n";
    }
  }
  cases.push_back(compiles);
  const std::string notReached = "not reached: the submission does not compile";
  const bool bodyEnded = std::any_of(
      row.rules.begin(), row.rules.end(), [](const RuleOutcome& rule) {
        return rule.name == protocol::ruleText(protocol::Rule::kEnded).name &&
               !rule.failure.empty();
      });
  bool said = !row.compiles;
  for (const RuleOutcome& rule : row.rules) {
    if (rule.name == kCompilesCase) continue;
    Case ruled{Case::End::kPassed, row.name, rule.name, "", "", "", 0};
    if (!rule.failure.empty()) {
      ruled.end = rule.name == kVerdictCase ? broken : Case::End::kFailure;
      ruled.message = rule.failure;
      ruled.type = rule.name;
      ruled.text = row.verdictOutput;
      said = true;
    } else if (!row.compiles) {
      ruled.end = Case::End::kSkipped;
      ruled.message = notReached;
    } else if (row.outcome == Outcome::kEnded ||
               row.outcome == Outcome::kStopped || bodyEnded) {
      // Held as far as the verdict got, which was not to its end: a task
      // that ended, a limit that stopped the body, or a body that ended
      // its program, after which the verdict sorts nothing more.
      ruled.end = Case::End::kSkipped;
      ruled.message = "not reached: " + words();
    }
    cases.push_back(std::move(ruled));
  }
  if (!row.compiles && !rulesBeyondCompiles(row)) {
    for (const protocol::RuleText& rule : protocol::kRules) {
      cases.push_back({Case::End::kSkipped, row.name, std::string(rule.name),
                       notReached, "", "", 0});
    }
    cases.push_back({Case::End::kSkipped, row.name, std::string(kVerdictCase),
                     notReached, "", "", 0});
  }
  if (row.outcome != Outcome::kPassed && !said) {
    cases.push_back({broken, row.name, std::string(kVerdictCase), words(),
                     std::string(outcomeWord(row.outcome)), row.verdictOutput,
                     0});
  }
  return cases;
}

// Seconds as JUnit readers parse them: a plain decimal to the
// millisecond, never an exponent.
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f",
                std::isfinite(value) && value > 0 ? value : 0.0);
  return text;
}

}  // namespace

std::string junitRoster(const Roster& roster) {
  std::vector<Case> cases;
  for (const Row& row : roster.rows) {
    for (Case& found : casesOf(row)) cases.push_back(std::move(found));
  }
  size_t failures = 0;
  size_t errors = 0;
  size_t skipped = 0;
  double total = 0;
  for (const Case& found : cases) {
    failures += found.end == Case::End::kFailure ? 1 : 0;
    errors += found.end == Case::End::kError ? 1 : 0;
    skipped += found.end == Case::End::kSkipped ? 1 : 0;
    total += found.seconds;
  }
  const std::string counts = " tests=\"" + std::to_string(cases.size()) +
                             "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) +
                             "\" skipped=\"" + std::to_string(skipped) +
                             "\" time=\"" + seconds(total) + "\"";
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites "
      "name=\"sortbench-roster\"" +
      counts + ">\n  <testsuite name=\"sortbench-roster\"" + counts + ">\n";
  // The run's settings, a line each, as the suite's output.
  std::string settings;
  const auto say = [&settings](std::string_view line) {
    if (line.empty()) return;
    settings += line;
    settings += '\n';
  };
  say(roster.version);
  if (!roster.sandboxed) say("not sandboxed (--no-sandbox)");
  if (!roster.sanitized) say("not sanitized (--no-sanitize)");
  for (const std::string& limit : roster.limits) say(limit);
  for (const Case& found : cases) {
    text += "    <testcase classname=\"" + xml(found.classname, true) +
            "\" name=\"" + xml(found.name, true) + "\" time=\"" +
            seconds(found.seconds) + "\"";
    if (found.end == Case::End::kPassed) {
      text += "/>\n";
      continue;
    }
    text += ">\n";
    if (found.end == Case::End::kSkipped) {
      text += "      <skipped message=\"" + xml(found.message, true) + "\"/>\n";
    } else {
      const std::string tag =
          found.end == Case::End::kFailure ? "failure" : "error";
      text += "      <" + tag + " message=\"" + xml(found.message, true) +
              "\" type=\"" + xml(found.type, true) + "\">" +
              xml(found.text, false) + "</" + tag + ">\n";
    }
    text += "    </testcase>\n";
  }
  if (!settings.empty()) {
    text += "    <system-out>" + xml(settings, false) + "</system-out>\n";
  }
  return text + "  </testsuite>\n</testsuites>\n";
}

}  // namespace roster
