// The outputs of a roster, from a fixture roster with a row of each
// outcome. The expected markdown and CSV below are the formats stated
// independently of the renderers: a changed blank, digit or escape fails.
// JSON is read back by a strict reader, JUnit XML checked by xmllint
// against tests/schemas/junit.xsd (the schema of what JUnit readers need),
// the page searched for each section and for markup a hostile name or
// verdict could start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "json_value.h"
#include "process.h"
#include "render.h"
#include "run_program.h"
#include "verdict_lines.h"

namespace {

using roster::Outcome;
using roster::Roster;
using roster::Row;

// JsonReadsBack wants this text back byte for byte, and the page test looks for its first line
// straight after the opening pre tag. The datasheet lines here are repeated by hand in fixture(),
// so change both together.
const std::string kPassedOutput =
    "verdict on the sort body heap.cpp\n"
    "N = 1024: ok (8000 compares, 5000 swaps, 0 copies)\n"
    "verdict: passed at all 20 sizes\n"
    "datasheet:\n"
    "  stable: no (N = 3: [2, 2, 1] → positions 0 and 1 swapped)\n"
    "  in place: yes\n";
const std::string kFailedOutput =
    "verdict on the sort body off_by_one.cpp\n"
    "N = 3: out of order: values 2, 1, 3\n"
    "verdict: FAILED: out of order at N = 3 (values 2, 1, 3)\n";
// Only the heap row of the fixture carries this trace, which is why the page test expects exactly
// one player, with the id trace-1.
const std::string kTrace =
    R"({"initial": [2, 1], "operations": [{"op": "compare", "x": 2, "y": 1},)"
    R"( {"op": "swap", "i": 0, "j": 1}]})";

// A roster with a row of each outcome, timed against a reference.
Roster fixture() {
  // sandboxed and sanitized keep their defaults here. JsonReadsBack expects sandboxed to read
  // true, and the exact markdown has no line about either flag.
  Roster roster;
  roster.reference = "std_sort";
  // The larger size, 65536, is the one named in the time column of the markdown and page tables.
  // Both sizes get a column in the table of times and three columns each in the CSV.
  roster.sizes = {1024, 65536};
  roster.version = "sortbench 1.1.0";
  roster.limits = {"time limit 60 s", "memory limit 2 GiB", "process limit 64"};

  Row passed;
  passed.name = "heap";
  passed.outcome = Outcome::kPassed;
  passed.verdict = "passed";
  passed.compiles = true;
  passed.sizesPassed = 20;
  passed.largestPassed = 1048576;
  // Each pair is a rule and its failure text, and an empty text means the rule was not seen
  // broken. In JUnit these four become four passed cases.
  passed.rules = {
      {"compiles", ""}, {"order", ""}, {"values", ""}, {"verdict", ""}};
  passed.verdictOutput = kPassedOutput;
  passed.datasheet = {
      {"stable", "no (N = 3: [2, 2, 1] → positions 0 and 1 swapped)"},
      {"in place", "yes"}};
  passed.trace = kTrace;
  // The fields are size, ratio, low, high and whether the difference is significant. 0.95 to 1.02
  // holds 1, so markdown writes ~0.98×. 1.18 to 1.25 does not, so 1.214 is written 1.21× with no
  // tilde, while CSV, JSON and the page's sort key keep 1.214.
  passed.times = {{1024, 0.98, 0.95, 1.02, false},
                  {65536, 1.214, 1.18, 1.25, true}};
  // The seconds of the rows add up to the JUnit time: 12.5 + 8.25 + 61 + 2 + 0 = 83.75, written
  // 83.750. Changing one of them means changing that expected total.
  passed.seconds = 12.5;
  roster.rows.push_back(passed);

  Row failed;
  failed.name = "off_by_one";
  failed.outcome = Outcome::kFailed;
  failed.verdict = "FAILED: out of order at N = 3 (values 2, 1, 3)";
  failed.rule = "order";
  failed.compiles = true;
  failed.sizesPassed = 1;
  failed.largestPassed = 2;
  // Two rules carry a failure text, order and verdict, so this one row gives two JUnit failures
  // beside two passed cases.
  failed.rules = {
      {"compiles", ""},
      {"order", "N = 3: out of order: values 2, 1, 3"},
      {"values", ""},
      {"verdict", "verdict: FAILED: out of order at N = 3 (values 2, 1, 3)"}};
  failed.verdictOutput = kFailedOutput;
  // 8.25 tells the formats apart: CSV prints it in full, while the page's note rounds it to one
  // decimal and shows 8.2.
  failed.seconds = 8.25;
  failed.fromCache = true;
  roster.rows.push_back(failed);

  Row stopped;
  stopped.name = "loops";
  stopped.outcome = Outcome::kStopped;
  stopped.verdict = "stopped: time limit (60 s)";
  stopped.compiles = true;
  // The empty text of order does not count as a pass here: because the row was stopped, JUnit
  // reports that rule as skipped and only the verdict as a failure. No sizes are set, so markdown
  // says none and CSV 0.
  stopped.rules = {{"compiles", ""},
                   {"order", ""},
                   {"verdict", "stopped: time limit (60 s)"}};
  stopped.seconds = 61;
  roster.rows.push_back(stopped);

  Row broken;
  broken.name = "typo";
  broken.outcome = Outcome::kDoesNotCompile;
  broken.verdict = "does not compile";
  // The first line is the one CSV puts in first_error and JUnit uses as its message. The second
  // holds three backticks, so the markdown fence around the errors has to be four long or the
  // block would end early.
  broken.buildErrors = {"typo.cpp:3:5: error: expected ';' before '}' token",
                        "typo.cpp:7:1: error: stray ``` in \"a, b\""};
  // This reads the first build error, so it must come after buildErrors is filled; front() on an
  // empty vector is undefined.
  broken.rules = {{"compiles", broken.buildErrors.front()}};
  broken.seconds = 2;
  roster.rows.push_back(broken);

  Row ended;
  ended.name = "lost";
  ended.outcome = Outcome::kEnded;
  ended.verdict = "ended: Slurm ended its task (node failure)";
  ended.compiles = true;
  // The verdict's text has the same form as in the stopped row, but the outcome kEnded turns it
  // into a JUnit error instead of a failure. The row sets no seconds, so CSV prints 0.
  ended.rules = {{"compiles", ""},
                 {"order", ""},
                 {"verdict", "ended: Slurm ended its task (node failure)"}};
  // The order of the rows is part of the fixture: tests reach heap as row 0, off_by_one as row 1
  // and typo as row 3, and one test drops heap by erasing the first row.
  roster.rows.push_back(ended);
  return roster;
}

// A name and a verdict that try to start markup, break a table's cell or
// a CSV field, and move a terminal's cursor.
const std::string kHostileName =
    "a|b</script><img src=x onerror=alert(1)>\"\x1b[31m,x";
// \x01 is valid UTF-8 but a control character, while the byte \xff can occur nowhere in UTF-8. The
// formats treat them differently: markdown and the page spell both as visible escapes, JSON keeps
// the first and replaces the second, CSV keeps both.
const std::string kHostileVerdict =
    "FAILED: out of order at N = 3 (values \"|\", <b>, \x01\xff)";

// Tests add this row to a roster to check escaping in each format. It sets no seconds, so it
// leaves the JUnit total time unchanged.
Row hostileRow() {
  Row row;
  row.name = kHostileName;
  row.outcome = Outcome::kFailed;
  row.verdict = kHostileVerdict;
  row.rule = "order";
  row.compiles = true;
  // ]]> would end a CDATA section, and \xc3 opens a two-byte UTF-8 sequence that \x28, a plain
  // parenthesis, cannot complete. The list names only order, yet the JUnit test also expects a
  // passed compiles case for this row.
  row.rules = {{"order", "N = 3: out of order: ]]> \x02 \"'&<x>\xc3\x28"}};
  // \xef\xbf\xbe is U+FFFE, well-formed UTF-8 that XML 1.0 still forbids. The zero byte is
  // appended as a string of length one because a literal converted to std::string stops at its
  // first zero.
  row.verdictOutput =
      "verdict: FAILED </script><script>alert(1)</script>\n\x07\xef\xbf\xbe" +
      std::string(1, '\0');
  // The page embeds the trace in a script element, and a raw </script> inside a JSON string would
  // end that element early.
  row.trace = R"({"initial": [1], "operations": [], "note": "</script>"})";
  return row;
}

// How often part is in text.
size_t occurrences(const std::string& text, const std::string& part) {
  // The search moves on by one character, not by the length of part, so overlapping matches count:
  // "aa" is found twice in "aaa".
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(RosterRender, OutcomeWords) {
  // These are the words for people, also used in the CSV outcome column. JSON has its own
  // spelling, such as does_not_compile and failed, which JsonReadsBack checks.
  const std::vector<std::pair<Outcome, std::string>> cases{
      {Outcome::kDoesNotCompile, "does not compile"},
      {Outcome::kStopped, "stopped"},
      {Outcome::kFailed, "FAILED"},
      {Outcome::kEnded, "ended"},
      {Outcome::kPassed, "passed"}};
  for (const auto& [outcome, word] : cases) {
    EXPECT_EQ(roster::outcomeWord(outcome), word);
  }
}

TEST(RosterRender, MarkdownOfEachOutcomeWithTimes) {
  // Columns are padded by characters, not bytes: "1.21× (1.18–1.25)" is 17 characters and gets 11
  // blanks to fill the 28 of its heading, though × and – take several bytes each. The second table
  // lists only heap, the one row with times.
  const std::string expected =
      "# sortbench-roster\n"
      "\n"
      "5 submissions: 1 passed, 1 FAILED, 1 stopped, 1 does not compile, 1 "
      "ended.\n"
      "\n"
      "- limits: time limit 60 s, memory limit 2 GiB, process limit 64\n"
      "- sortbench 1.1.0\n"
      "\n"
      "| submission | verdict                                        | "
      "sizes passed        | compiles | time vs std_sort (N = 65536) |\n"
      "|------------|------------------------------------------------|"
      "---------------------|----------|-----------------------------:|\n"
      "| heap       | passed                                         | "
      "20, largest 1048576 | yes      |            1.21× (1.18–1.25) |\n"
      "| off_by_one | FAILED: out of order at N = 3 (values 2, 1, 3) | "
      "1, largest 2        | yes      |                            — |\n"
      "| loops      | stopped: time limit (60 s)                     | "
      "none                | yes      |                            — |\n"
      "| typo       | does not compile                               | "
      "none                | no       |                            — |\n"
      "| lost       | ended: Slurm ended its task (node failure)     | "
      "none                | yes      |                            — |\n"
      "\n"
      "## Time vs std_sort at each size\n"
      "\n"
      "The ratio of median times with its 95% interval, as sortbench-compare "
      "computes it; ~ where the interval holds 1.\n"
      "\n"
      "| submission |           N = 1024 |         N = 65536 |\n"
      "|------------|-------------------:|------------------:|\n"
      "| heap       | ~0.98× (0.95–1.02) | 1.21× (1.18–1.25) |\n"
      "\n"
      "## Build errors\n"
      "\n"
      "### typo\n"
      "\n"
      "````\n"
      "typo.cpp:3:5: error: expected ';' before '}' token\n"
      "typo.cpp:7:1: error: stray ``` in \"a, b\"\n"
      "````\n";
  EXPECT_EQ(roster::markdownRoster(fixture()), expected);
}

TEST(RosterRender, MarkdownSaysWhatDiffersAndEscapesCells) {
  Roster run;
  // Each flag set to false adds a line to the list under the summary. With no reference, limits or
  // version set, those two lines are the whole list and the table has no time column.
  run.sandboxed = false;
  run.sanitized = false;
  run.rows.push_back(hostileRow());
  // Widths are taken after escaping. The name and the verdict each grow to 64 characters once |
  // becomes \|, < becomes &lt; and the escape byte becomes the four characters \x1b, and the rules
  // under the heading are 66 dashes with the blanks.
  const std::string expected =
      "# sortbench-roster\n"
      "\n"
      "1 submission: 1 FAILED.\n"
      "\n"
      "- **not sandboxed** (--no-sandbox): each submission was built and ran "
      "with the grader's rights\n"
      "- not sanitized (--no-sanitize): the bodies were not checked for "
      "memory errors\n"
      "\n"
      "| submission                                                       | "
      "verdict                                                          "
      "| sizes passed | compiles |\n"
      "|------------------------------------------------------------------|"
      "------------------------------------------------------------------|-----"
      "---------|----------|\n"
      "| a\\|b&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;\"\\x1b[31m,x | "
      "FAILED: out of order at N = 3 (values \"\\|\", &lt;b&gt;, \\x01\\xff) "
      "| none         | yes      |\n";
  EXPECT_EQ(roster::markdownRoster(run), expected);
}

TEST(RosterRender, MarkdownWithAReferenceButNoTimes) {
  // Every submission failed before it was timed: the column stays, with
  // no size to name, and no table of sizes follows.
  Roster run = fixture();
  run.sizes.clear();
  // The first row is heap, the only one with times, so the four rows left have none.
  run.rows.erase(run.rows.begin());
  const std::string text = roster::markdownRoster(run);
  EXPECT_NE(text.find(" | time vs std_sort |\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("## Time vs"), std::string::npos) << text;
  // With no size to name, the heading "time vs std_sort" sets the width at 16, so the dash stands
  // behind 15 blanks of padding and the cell's own blank, once per row.
  EXPECT_EQ(occurrences(text, "|                — |\n"), run.rows.size())
      << text;
}

// The fields of each line of an RFC 4180 text: the reader the test holds
// the writer to.
std::vector<std::vector<std::string>> csvLines(const std::string& text) {
  // Starts with one line of one empty field, so back().back() is valid from the first character
  // on.
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  // Stays set across commas and line feeds, which is what keeps them inside a quoted field instead
  // of ending it.
  bool quoted = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote: "a""b" gives a"b. The bound is
      // tested before looking ahead, so a quote that ends the text closes the field.
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
        lines.back().back() += '"';
        // Skips the second quote of the pair, which would otherwise be taken for the closing one.
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        lines.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      lines.back().emplace_back();
    } else if (c == '\n') {
      // The 1 is a count: the new line starts with one empty field, as the first did.
      lines.emplace_back(1);
    } else {
      lines.back().back() += c;
    }
  }
  EXPECT_FALSE(quoted) << "a quoted field is not closed";
  // A text ending in a line feed leaves one fresh line with a single empty field. Anything else
  // there means the last record was not ended.
  EXPECT_EQ(lines.back(), std::vector<std::string>(1)) << "no last line feed";
  // Drops that fresh line, so the result holds the records alone, the header included.
  lines.pop_back();
  return lines;
}

TEST(RosterRender, CsvOfEachOutcome) {
  // A row has 10 fixed columns and 3 for each size, 16 here; rows without times leave the last six
  // empty. Only the FAILED verdict is quoted, because it holds commas, and numbers are written
  // unrounded.
  const std::string expected =
      "submission,outcome,verdict,rule,compiles,sizes_passed,largest_passed,"
      "first_error,seconds,from_cache,ratio_1024,low_1024,high_1024,"
      "ratio_65536,low_65536,high_65536\n"
      "heap,passed,passed,,yes,20,1048576,,12.5,no,0.98,0.95,1.02,1.214,1.18,"
      "1.25\n"
      "off_by_one,FAILED,\"FAILED: out of order at N = 3 (values 2, 1, 3)\","
      "order,yes,1,2,,8.25,yes,,,,,,\n"
      "loops,stopped,stopped: time limit (60 s),,yes,0,0,,61,no,,,,,,\n"
      "typo,does not compile,does not compile,,no,0,0,typo.cpp:3:5: error: "
      "expected ';' before '}' token,2,no,,,,,,\n"
      "lost,ended,ended: Slurm ended its task (node failure),,yes,0,0,,0,no,"
      ",,,,,\n";
  EXPECT_EQ(roster::csvRoster(fixture()), expected);
}

TEST(RosterRender, CsvQuotesFieldsWhole) {
  Roster run = fixture();
  Row row = hostileRow();
  // Quote, comma and line feed are the characters that force a CSV field into quotes. The line
  // feed is the sharpest case: unquoted, it would split the record.
  row.buildErrors = {"x.cpp:1:1: error: \"quoted\", with a comma\nand a line"};
  run.rows.push_back(row);
  const std::vector<std::vector<std::string>> lines =
      csvLines(roster::csvRoster(run));
  // One header and one line per row, so 7 here; a line feed that escaped its quotes would make it
  // 8.
  ASSERT_EQ(lines.size(), run.rows.size() + 1);
  for (const std::vector<std::string>& line : lines) {
    EXPECT_EQ(line.size(), lines[0].size());
  }
  // The name must come back with its raw escape byte, and the verdict below with \x01 and \xff:
  // CSV quotes fields but does not rewrite their bytes.
  EXPECT_EQ(lines.back()[0], kHostileName);
  EXPECT_EQ(lines.back()[2], kHostileVerdict);
  EXPECT_EQ(lines.back()[7], row.buildErrors[0]);
}

TEST(RosterRender, JsonReadsBack) {
  Roster run = fixture();
  run.rows.push_back(hostileRow());
  const sbtest::JsonValue json = sbtest::parseJson(roster::jsonRoster(run));
  EXPECT_EQ(json.keys(), (std::vector<std::string>{
                             "tool", "version", "sandboxed", "sanitized",
                             "limits", "reference", "sizes", "submissions"}));
  EXPECT_EQ(json["reference"].string(), "std_sort");
  EXPECT_EQ(json["sizes"].array()[1].number(), 65536);
  EXPECT_EQ(std::get<bool>(json["sandboxed"].value), true);
  const sbtest::JsonValue::Array& rows = json["submissions"].array();
  ASSERT_EQ(rows.size(), run.rows.size());
  // Each row's keys alike, in the same order, whatever its outcome.
  for (const sbtest::JsonValue& row : rows) {
    // A value that does not apply keeps its key, as null for the rule of a passed row, so a reader
    // need not test which keys exist.
    EXPECT_EQ(row.keys(), rows[0].keys());
  }
  const std::vector<std::string> outcomes{
      "passed", "failed", "stopped", "does_not_compile", "ended", "failed"};
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k]["outcome"].string(), outcomes[k]) << k;
    // Row 5 is the hostile one. Its \xff cannot stand in JSON text, so it comes back as
    // \xef\xbf\xbd, the replacement character U+FFFD, while \x01 survives the round trip. The
    // other verdicts return unchanged.
    EXPECT_EQ(rows[k]["verdict"].string(),
              k == 5 ? "FAILED: out of order at N = 3 (values \"|\", <b>, "
                       "\x01\xef\xbf\xbd)"
                     : run.rows[k].verdict)
        << k;
  }
  const sbtest::JsonValue& heap = rows[0];
  EXPECT_EQ(heap["sizes_passed"].number(), 20);
  EXPECT_EQ(heap["largest_passed"].number(), 1048576);
  // Compared exactly, so the ratio must be written with enough digits to give the same double
  // again.
  EXPECT_EQ(heap["times"].array()[1]["ratio"].number(), 1.214);
  EXPECT_EQ(std::get<bool>(heap["times"].array()[0]["significant"].value),
            false);
  EXPECT_EQ(heap["datasheet"]["in place"].string(), "yes");
  EXPECT_EQ(heap["verdict_output"].string(), kPassedOutput);
  EXPECT_EQ(rows[1]["rule"].string(), "order");
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(rows[0]["rule"].value));
  EXPECT_EQ(rows[1]["rules"].array()[1]["failure"].string(),
            "N = 3: out of order: values 2, 1, 3");
  EXPECT_EQ(rows[3]["build_errors"].array().size(), 2U);
  EXPECT_EQ(rows[5]["name"].string(), kHostileName);
}

// The attribute name="value" of the first element tag in text, or "".
std::string attribute(const std::string& text, const std::string& tag,
                      const std::string& name) {
  // The blank after the tag keeps "testsuite" from matching the "testsuites" element that comes
  // first.
  const size_t start = text.find("<" + tag + " ");
  if (start == std::string::npos) return "";
  // Cuts at the first >, so a value holding a raw > would end the element early; the attributes
  // looked up here are counts and a time.
  const std::string element = text.substr(start, text.find('>', start) - start);
  // The leading blank makes this a whole attribute name, so "name" does not match the end of
  // "classname".
  const std::string key = " " + name + "=\"";
  const size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return element.substr(from, element.find('"', from) - from);
}

// Whether xmllint finds file valid against the roster's JUnit schema; its
// complaints in problems.
bool validJunit(const std::filesystem::path& file, std::string& problems) {
  // Callers check first that xmllint is on PATH and skip the test if it is not. --noout keeps the
  // document itself from being printed, and exit status 0 is what xmllint gives a valid file.
  sbtest::RunOptions options;
  options.program = tools::findProgram("xmllint");
  options.args = {"--noout", "--schema", SORTBENCH_JUNIT_SCHEMA, file.string()};
  options.workDir = file.parent_path();
  const sbtest::RunResult result = sbtest::runProgram(options);
  problems = result.err;
  return result.exitStatus == 0;
}

TEST(RosterRender, JunitIsValidAndCounted) {
  if (tools::findProgram("xmllint").empty()) {
    GTEST_SKIP() << "xmllint is not on PATH (Debian's libxml2-utils)";
  }
  Roster run = fixture();
  run.rows.push_back(hostileRow());
  const std::string xml = roster::junitRoster(run);
  const sbtest::TempDir dir;
  const std::filesystem::path file = dir.path() / "roster.xml";
  // The stream is a temporary, closed and flushed at the end of this statement, before xmllint
  // opens the file.
  std::ofstream(file, std::ios::binary) << xml;
  std::string problems;
  EXPECT_TRUE(validJunit(file, problems)) << problems << xml;

  // Each case as classname, name and how it ended.
  std::vector<std::tuple<std::string, std::string, std::string>> cases;
  // Group 3 is either the /> of an empty case or the > with a line feed, six blanks and the child
  // element, whose name is group 4. A case without a child passed; otherwise the child says how it
  // ended.
  const std::regex testcase(
      R"re(<testcase classname="([^"]*)" name="([^"]*)" time="[0-9.]+"(/>|>\n      <(\w+)))re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), testcase), end;
       it != end; ++it) {
    cases.emplace_back((*it)[1], (*it)[2],
                       (*it)[3] == "/>" ? "passed" : (*it)[4].str());
  }
  // clang-format off
  std::vector<std::tuple<std::string, std::string, std::string>> expected{
      {"heap", "compiles", "passed"},
      {"heap", "order", "passed"},
      {"heap", "values", "passed"},
      {"heap", "verdict", "passed"},
      {"off_by_one", "compiles", "passed"},
      {"off_by_one", "order", "failure"},
      {"off_by_one", "values", "passed"},
      {"off_by_one", "verdict", "failure"},
      {"loops", "compiles", "passed"},
      // Stopped by a limit: what it had not broken was not seen to its end.
      {"loops", "order", "skipped"},
      {"loops", "verdict", "failure"},
      {"typo", "compiles", "failure"}};
  // clang-format on
  for (const protocol::RuleText& rule : protocol::kRules) {
    // A body that was not built broke no rule and kept none, so each rule in kRules is expected as
    // skipped, followed by the verdict.
    expected.emplace_back("typo", rule.name, "skipped");
  }
  expected.emplace_back("typo", "verdict", "skipped");
  // Slurm ended its task: the rules it did not see broken not reached.
  expected.emplace_back("lost", "compiles", "passed");
  expected.emplace_back("lost", "order", "skipped");
  expected.emplace_back("lost", "verdict", "error");
  // XML 1.0 has no way to write the escape character, not even as a reference, so it appears as
  // the visible text \x1b.
  const std::string hostile =
      "a|b&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&quot;\\x1b[31m,x";
  expected.emplace_back(hostile, "compiles", "passed");
  expected.emplace_back(hostile, "order", "failure");
  EXPECT_EQ(cases, expected);

  // The counts of both elements agree with the cases.
  for (const std::string tag : {"testsuites", "testsuite"}) {
    EXPECT_EQ(attribute(xml, tag, "tests"), std::to_string(expected.size()));
    EXPECT_EQ(attribute(xml, tag, "failures"),
              std::to_string(occurrences(xml, "<failure ")));
    EXPECT_EQ(attribute(xml, tag, "errors"),
              std::to_string(occurrences(xml, "<error ")));
    EXPECT_EQ(attribute(xml, tag, "skipped"),
              std::to_string(occurrences(xml, "<skipped ")));
    EXPECT_EQ(attribute(xml, tag, "time"), "83.750");
  }
  // The five are order and verdict of off_by_one, the verdict of loops, compiles of typo and order
  // of the hostile row.
  EXPECT_EQ(occurrences(xml, "<failure "), 5U);
  EXPECT_EQ(occurrences(xml, "<error "), 1U);
  // Each rule for typo, and three more: its verdict, and the order case of loops and of lost.
  EXPECT_EQ(occurrences(xml, "<skipped "), protocol::kRules.size() + 3);
  // The verdict's own words as the message, its whole output as the text.
  EXPECT_NE(xml.find("<failure message=\"N = 3: out of order: values 2, 1, "
                     "3\" type=\"order\">verdict on the sort body "
                     "off_by_one.cpp\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<error message=\"ended: Slurm ended its task (node "
                     "failure)\""),
            std::string::npos);
  EXPECT_NE(xml.find("<failure message=\"typo.cpp:3:5: error: expected "
                     "&apos;;&apos; before &apos;}&apos; token\" type=\"does "
                     "not compile\">typo.cpp:3:5"),
            std::string::npos);
}

TEST(RosterRender, JunitSchemaRefusesWhatReadersNeed) {
  if (tools::findProgram("xmllint").empty()) {
    GTEST_SKIP() << "xmllint is not on PATH (Debian's libxml2-utils)";
  }
  // The schema is the check: each of these breaks it.
  const std::string good = roster::junitRoster(fixture());
  // Each pair is applied alone to a fresh copy, at its first match. They drop an attribute, rename
  // two, write a time with an exponent, rename the root and make a count negative.
  const std::vector<std::pair<std::string, std::string>> breaks{
      {" classname=\"heap\"", ""},
      {" failures=\"", " failed=\""},
      {" time=\"12.500\"", " time=\"1e1\""},
      {"<failure message=", "<failure text="},
      {"<testsuites ", "<suites "},
      {" tests=\"", " tests=\"-"}};
  const sbtest::TempDir dir;
  for (const auto& [from, to] : breaks) {
    std::string xml = good;
    const size_t at = xml.find(from);
    // Without this a renderer change could leave a pattern unmatched, and replace() would throw at
    // npos instead of naming the pattern.
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
    const std::filesystem::path file = dir.path() / "broken.xml";
    std::ofstream(file, std::ios::binary) << xml;
    std::string problems;
    EXPECT_FALSE(validJunit(file, problems)) << from << " -> " << to;
  }
}

TEST(RosterRender, PageHoldsEachSection) {
  const Roster run = fixture();
  const std::string html = roster::htmlRoster(run);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  // The table, each heading a sort button, each row linking its section.
  EXPECT_NE(html.find("<table class=\"roster\" id=\"roster\">"),
            std::string::npos);
  // One heading each for submission, verdict, sizes passed, compiles and time. Without a reference
  // there would be no time to head a column with.
  EXPECT_EQ(occurrences(html, "<th scope=\"col\"><button type=\"button\">"),
            5U);
  EXPECT_NE(html.find("time vs std_sort (N = 65536)"), std::string::npos);
  for (size_t k = 1; k <= run.rows.size(); ++k) {
    // Section ids count rows from 1 and do not use the name, which may hold characters unfit for
    // an id.
    const std::string id = "submission-" + std::to_string(k);
    EXPECT_NE(html.find("<a href=\"#" + id + "\">"), std::string::npos) << k;
    EXPECT_NE(html.find("<section class=\"submission\" id=\"" + id + "\">"),
              std::string::npos)
        << k;
  }
  // Numbers sort as numbers: their keys bare.
  EXPECT_NE(html.find("<td class=\"number\" data-sort=\"20\">20, largest "
                      "1048576</td>"),
            std::string::npos);
  // The key keeps the full 1.214 while the cell shows 1.21, so ratios that round alike still sort
  // apart.
  EXPECT_NE(html.find("data-sort=\"1.214\">1.21× (1.18–1.25)</td>"),
            std::string::npos);
  // The whole verdict, the datasheet, the build errors, one player.
  EXPECT_NE(html.find("<pre class=\"verdict\">verdict on the sort body "
                      "heap.cpp\n"),
            std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">in place</th><td>yes</td>"),
            std::string::npos);
  EXPECT_NE(html.find("typo.cpp:3:5: error: expected &#39;;&#39; before "
                      "&#39;}&#39; token\n"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"note\">Built and judged in 12.5 s.</p>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"note\">Kept from an earlier run (8.2 s "
                      "then).</p>"),
            std::string::npos);
  EXPECT_EQ(occurrences(html, "<div class=\"player\""), 1U);
  EXPECT_NE(html.find("data-trace=\"trace-1\""), std::string::npos);
  EXPECT_NE(html.find("<script type=\"application/json\" id=\"trace-1\">"),
            std::string::npos);
  EXPECT_NE(html.find("table.roster"), std::string::npos);
  // No network: nothing loaded from elsewhere.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http"), std::string::npos);
}

TEST(RosterRender, PageEscapesHostileText) {
  Roster run;
  run.rows.push_back(hostileRow());
  const std::string html = roster::htmlRoster(run);
  // Every script block the page opens is one it closes: none that text
  // closed or opened.
  EXPECT_EQ(occurrences(html, "<script"), 3U);
  EXPECT_EQ(occurrences(html, "</script>"), 3U);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("a|b&lt;/script&gt;&lt;img src=x "
                      "onerror=alert(1)&gt;&quot;\\x1b[31m,x"),
            std::string::npos);
  EXPECT_NE(html.find("verdict: FAILED &lt;/script&gt;&lt;script&gt;"),
            std::string::npos);
  // No control character but the line feeds and tabs of the text, and no
  // byte that is not UTF-8.
  for (const char c : html) {
    // char may be signed, and then the bytes of × or – would be negative and fail the test against
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n' || c == '\t') << int{byte};
  }
  EXPECT_EQ(html.find('\xff'), std::string::npos);
  EXPECT_NE(html.find("\\x01\\xff"), std::string::npos);
}

// The names of the table's rows, in the order Chromium shows them after
// a click on the heading of each column of clicks, in turn; empty when
// Chromium cannot run.
std::vector<std::string> sortedNames(const Roster& run,
                                     const std::vector<int>& clicks) {
  const std::string chromium = tools::findProgram("chromium");
  if (chromium.empty()) return {};
  // The names come back as they stand in the HTML, still escaped, so callers should use names
  // without markup characters.
  std::string page = roster::htmlRoster(run);
  std::string script =
      "<script>var b = document.querySelectorAll(\"table.roster thead "
      "button\");";
  for (const int column : clicks) {
    // click() runs its handlers before it returns, so the clicks take effect in the order of the
    // list, and a column listed twice is clicked twice.
    script += "b[" + std::to_string(column) + "].click();";
  }
  // Placed at the end of the body, so the table and the scripts before it have been read by the
  // time the clicks run.
  page.insert(page.rfind("</body>"), script + "</script>\n");
  const sbtest::TempDir dir;
  const std::filesystem::path file = dir.path() / "roster.html";
  std::ofstream(file, std::ios::binary) << page;
  tools::ProcessRequest request;
  request.program = chromium;
  // --dump-dom prints the document as it stands after the scripts ran, which is how the sorted
  // order gets out. The profile lies in the temporary directory, so runs share no state and it
  // goes with them.
  request.args = {"--headless",
                  "--no-sandbox",
                  "--disable-gpu",
                  "--no-first-run",
                  "--user-data-dir=" + (dir.path() / "profile").string(),
                  "--virtual-time-budget=10000",
                  "--dump-dom",
                  "file://" + file.string()};
  request.timeLimit = 180;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  EXPECT_EQ(outcome.end, tools::ProcessOutcome::End::kExited) << outcome.errors;
  const std::string& dom = outcome.output;
  const size_t body = dom.find("<tbody>");
  // If <tbody> is not found, the search starts at npos and finds nothing either, so the one check
  // of end covers both tags. The first tbody is taken as the roster's table.
  const size_t end = dom.find("</tbody>", body);
  EXPECT_NE(end, std::string::npos) << dom;
  if (end == std::string::npos) return {};
  const std::string rows = dom.substr(body, end - body);
  std::vector<std::string> names;
  const std::regex name(R"re(<a href="#submission-[0-9]+">([^<]*)</a>)re");
  for (std::sregex_iterator it(rows.begin(), rows.end(), name), last;
       it != last; ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

TEST(RosterRender, PageSortsByEachColumn) {
  if (tools::findProgram("chromium").empty()) {
    GTEST_SKIP() << "chromium not found on PATH (Debian package chromium)";
  }
  // Sizes passed that sort one way as numbers and another as text; times
  // for two rows only.
  Roster run;
  run.reference = "std_sort";
  run.sizes = {1024};
  // By number the sizes run 3, 20, 100 and as text "100", "20", "3", exactly the reverse, so a
  // text sort cannot pass. A ratio of 0 marks the row that gets no times.
  const std::vector<std::tuple<std::string, int64_t, double>> rows{
      {"b", 20, 1.5}, {"c", 3, 0}, {"a", 100, 0.8}};
  for (const auto& [name, sizes, ratio] : rows) {
    Row row;
    row.name = name;
    row.outcome = Outcome::kPassed;
    row.verdict = "passed";
    row.compiles = true;
    row.sizesPassed = sizes;
    row.largestPassed = 1024;
    if (ratio > 0) row.times = {{1024, ratio, ratio - 0.1, ratio + 0.1, true}};
    run.rows.push_back(row);
  }
  using Names = std::vector<std::string>;
  // Columns count from 0, and a second click on the same one reverses it. The unsorted order b, c,
  // a differs from each sorted result, so a click without effect shows. For column 4, a has 0.8
  // and b 1.5, and c stays last both ways.
  const std::vector<std::pair<std::vector<int>, Names>> cases{
      {{}, {"b", "c", "a"}},
      {{0}, {"a", "b", "c"}},
      {{0, 0}, {"c", "b", "a"}},
      {{2}, {"c", "b", "a"}},
      {{2, 2}, {"a", "b", "c"}},
      // The row with no time last, either way.
      {{4}, {"a", "b", "c"}},
      {{4, 4}, {"b", "a", "c"}}};
  for (const auto& [clicks, expected] : cases) {
    // Each case starts Chromium on a newly rendered page, so no sort state carries over from the
    // case before.
    EXPECT_EQ(sortedNames(run, clicks), expected) << clicks.size();
  }
}

}  // namespace
