/*
 * Builds one HTML page from a roster: the style, notes on how the roster was run, a sortable table
 * with a row per submission, then a section for each. sectionId() ties a row's link to its
 * section, so both must number the rows alike. The data blocks of the players are gathered in one
 * string while the sections are made and are written after them. The sorting script comes last,
 * because it looks for the table as soon as it runs. The table and section helpers return finished
 * markup, which must not be escaped again.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gnuplot.h"
#include "render.h"
#include "render_text.h"
#include "report_page.h"

namespace roster {

namespace {

// The size of the sort each player plays.
constexpr int kTraceSize = 32;

// The roster's own style, after the page's: the sortable headings, a mark
// per outcome, each submission's section.
constexpr std::string_view kStyle = R"css(
table.roster thead th { text-align: left; white-space: nowrap; }
table.roster tbody th { text-align: left; font-weight: normal; }
section.submission th { text-align: left; }
table.roster th button { font: inherit; font-weight: 600; border: 0; padding: 0;
  background: none; color: inherit; cursor: pointer; text-align: left; }
table.roster th button::after { content: " \2195"; color: var(--muted); }
table.roster th[aria-sort=ascending] button::after { content: " \2191"; }
table.roster th[aria-sort=descending] button::after { content: " \2193"; }
table.roster td.number { text-align: right; white-space: nowrap; }
.outcome { font-weight: 600; }
.outcome-passed { color: #1a7f37; }
.outcome-FAILED, .outcome-stopped, .outcome-does-not-compile { color: var(--bad); }
.outcome-ended { color: var(--muted); }
section.submission { margin-top: 1.5rem; }
section.submission pre { white-space: pre-wrap; overflow-wrap: anywhere; }
section.submission .players { grid-template-columns: minmax(20rem, 36rem); }
)css";

// The table's sorting: a click on a heading's button sorts the rows by
// that column, ascending, then descending on the next click; a cell's
// data-sort, where it has one, is its key, else its text. A column whose
// keys are all numbers (or empty, which go last) sorts as numbers.
constexpr std::string_view kSortScript = R"js(
(function () {
  "use strict";
  Array.prototype.forEach.call(document.querySelectorAll("table.roster"), function (table) {
    var heads = table.querySelectorAll("thead th"), body = table.tBodies[0];
    function key(row, c) {
      var cell = row.cells[c];
      return cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent;
    }
    Array.prototype.forEach.call(heads, function (th, c) {
      th.querySelector("button").addEventListener("click", function () {
        var rows = Array.prototype.slice.call(body.rows);
        var numeric = rows.every(function (r) {
          var k = key(r, c); return k === "" || isFinite(Number(k));
        });
        var down = th.getAttribute("aria-sort") === "ascending";
        rows.sort(function (a, b) {
          var x = key(a, c), y = key(b, c);
          if (x === "" || y === "") return (x === "") - (y === "");
          var order = numeric ? Number(x) - Number(y) : x.localeCompare(y);
          return down ? -order : order;
        });
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
        th.setAttribute("aria-sort", down ? "descending" : "ascending");
        rows.forEach(function (r) { body.appendChild(r); });
      });
    });
  });
})();
)js";

// text as the page shows it: printable, then escaped.
std::string text(std::string_view raw, bool keepLines = false) {
  // Escaping comes last, so that whatever printable() returns is shown as text and not read as
  // markup.
  return tools::htmlText(printable(raw, keepLines));
}

// The class of an outcome's mark: "outcome-does-not-compile", ...
std::string outcomeClass(Outcome outcome) {
  std::string name = "outcome outcome-";
  // A space would split the name into several classes, so each becomes a dash, as the selectors in
  // kStyle spell it. The separate class "outcome" in front carries the weight that all the marks
  // share.
  for (const char c : outcomeWord(outcome)) name += c == ' ' ? '-' : c;
  return name;
}

// Rows count from 0 and ids from 1: k = 0 gives submission-1. The id comes from the position and
// not from the name, so a name with spaces or one that appears twice still gets an anchor of its
// own.
std::string sectionId(size_t k) {
  return "submission-" + std::to_string(k + 1);
}

// kSortScript attaches its click to the button, and looks for one in each heading of the roster
// table: a heading there without a button would stop the script with an error.
std::string heading(std::string_view label) {
  return "<th scope=\"col\"><button type=\"button\">" + text(label) +
         "</button></th>";
}

// Rows stand in the roster's order until the reader sorts them. The script finds a cell by the
// index of its heading, so headings and cells must be added in the same order and under the same
// condition, as the time column is with timed.
std::string rosterTable(const Roster& roster) {
  const bool timed = !roster.reference.empty();
  const int64_t largest = largestTimed(roster);
  std::string html =
      "<div class=\"table-wrap\"><table class=\"roster\" id=\"roster\">"
      "<thead><tr>" +
      heading("submission") + heading("verdict") + heading("sizes passed") +
      heading("compiles");
  if (timed) {
    std::string label = "time vs " + roster.reference;
    // The size is named only when there is one: with no size timed the heading is just "time vs"
    // and the reference.
    if (largest > 0) label += " (N = " + std::to_string(largest) + ")";
    html += heading(label);
  }
  html += "</tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < roster.rows.size(); ++k) {
    const Row& row = roster.rows[k];
    // This cell has no data-sort, so the script sorts the column by the text shown, the name.
    html += "<tr><th scope=\"row\"><a href=\"#" + sectionId(k) + "\">" +
            text(row.name) + "</a></th>";
    // Worst first, as the outcomes are ordered, then by the words.
    html += "<td data-sort=\"" + std::to_string(static_cast<int>(row.outcome)) +
            " " + text(row.verdict) + "\"><span class=\"" +
            outcomeClass(row.outcome) + "\">" +
            text(row.verdict.empty() ? outcomeWord(row.outcome) : row.verdict) +
            "</span></td>";
    // The bare count is the key, since the script compares a column as numbers only when every key
    // in it is a number or empty. As text, 10 would sort before 9.
    html += "<td class=\"number\" data-sort=\"" +
            std::to_string(row.sizesPassed) + "\">" +
            text(sizesPassedText(row)) + "</td>";
    html += row.compiles ? "<td>yes</td>" : "<td>no</td>";
    if (timed) {
      // All rows are compared at the same N, the largest timed. A row without a time there shows a
      // dash with an empty key, which the script puts last in both directions, so a missing time
      // never ranks as the fastest.
      const TimeRatio* time = timeAt(row, largest);
      html += time ? "<td class=\"number\" data-sort=\"" +
                         tools::exactNumber(time->ratio) + "\">" +
                         text(ratioText(*time)) + "</td>"
                   : "<td class=\"number\" data-sort=\"\">—</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody></table></div>\n";
}

// Lists each size the row was timed at, where rosterTable() shows only one. The caller leaves the
// table out when there are no times.
std::string timesTable(const Roster& roster, const Row& row) {
  std::string html =
      "<div class=\"table-wrap\"><table class=\"numeric\"><thead><tr><th "
      "scope=\"col\">N</th><th scope=\"col\">time vs " +
      text(roster.reference) + "</th></tr></thead>\n<tbody>\n";
  for (const TimeRatio& time : row.times) {
    html += "<tr><td>" + std::to_string(time.N) + "</td><td>" +
            text(ratioText(time)) + "</td></tr>\n";
  }
  return html + "</tbody></table></div>\n";
}

// Fields keep the order they have in row.datasheet, and the caller leaves the table out when there
// are none.
std::string datasheetTable(const Row& row) {
  std::string html =
      "<div class=\"table-wrap\"><table><thead><tr><th "
      "scope=\"col\">field</th><th scope=\"col\">value</th></tr></thead>\n"
      "<tbody>\n";
  for (const protocol::DatasheetField& field : row.datasheet) {
    html += "<tr><th scope=\"row\">" + text(field.field) + "</th><td>" +
            text(field.value) + "</td></tr>\n";
  }
  return html + "</tbody></table></div>\n";
}

// The section of row k, and the data block of its player into data.
std::string submissionSection(const Roster& roster, size_t k,
                              std::string& data) {
  const Row& row = roster.rows[k];
  std::string html =
      "<section class=\"submission\" id=\"" + sectionId(k) + "\">\n<h3>" +
      text(row.name) + "</h3>\n<p><span class=\"" + outcomeClass(row.outcome) +
      "\">" +
      text(row.verdict.empty() ? outcomeWord(row.outcome) : row.verdict) +
      "</span></p>\n";
  char seconds[32];
  // One decimal is enough to read: 12.34 is shown as 12.3. snprintf() writes no more than the
  // buffer holds, the closing null included.
  std::snprintf(seconds, sizeof seconds, "%.1f", row.seconds);
  html += row.fromCache ? "<p class=\"note\">Kept from an earlier run (" +
                              std::string(seconds) + " s then).</p>\n"
                        : "<p class=\"note\">Built and judged in " +
                              std::string(seconds) + " s.</p>\n";
  // From here on each part, its heading included, is left out when the row has nothing for it.
  if (!row.buildErrors.empty()) {
    html += "<h4>Build errors</h4>\n<pre class=\"build-errors\">";
    for (const std::string& line : row.buildErrors) html += text(line) + "\n";
    html += "</pre>\n";
  }
  if (!row.verdictOutput.empty()) {
    // The verdict's output is one string of many lines, so text() is asked to keep them. The build
    // errors above come line by line and get their line breaks added.
    html += "<h4>Verdict</h4>\n<pre class=\"verdict\">" +
            text(row.verdictOutput, true) + "</pre>\n";
  }
  if (!row.datasheet.empty()) {
    html += "<h4>Datasheet</h4>\n" + datasheetTable(row);
  }
  if (!row.times.empty()) {
    html += "<h4>Time vs " + text(roster.reference) + "</h4>\n" +
            timesTable(roster, row);
  }
  if (!row.trace.empty()) {
    // The same id goes to the player and to its data block, so the two must not be changed apart.
    // Its prefix keeps it distinct from the section's id: row 0 has trace-1 and submission-1.
    const std::string id = "trace-" + std::to_string(k + 1);
    html +=
        "<div class=\"players\">\n" +
        tools::playerElement(
            id, printable(row.name) + " at N = " + std::to_string(kTraceSize)) +
        "</div>\n";
    // The block goes into data and not into the section. It is written with scriptJson() and not
    // text(), because a browser does not decode HTML escapes inside a script element.
    data += "<script type=\"application/json\" id=\"" + id + "\">" +
            tools::scriptJson(row.trace) + "</script>\n";
  }
  return html + "</section>\n";
}

}  // namespace

std::string htmlRoster(const Roster& roster) {
  std::string html = tools::pageStart("sortbench-roster", kStyle);
  html += "<h1>sortbench-roster</h1>\n<p>" + text(countsText(roster)) +
          ".</p>\n<ul class=\"note\">\n";
  // The notes report only what differs from the usual or is known: a sandboxed, sanitized roster
  // without limits or version gets none of the next four.
  if (!roster.sandboxed) {
    html +=
        "<li><strong>Not sandboxed</strong> (--no-sandbox): each submission "
        "was built and ran with the grader's rights.</li>\n";
  }
  if (!roster.sanitized) {
    html +=
        "<li>Not sanitized (--no-sanitize): the bodies were not checked for "
        "memory errors.</li>\n";
  }
  if (!roster.limits.empty()) {
    html += "<li>Limits: " + text(limitsText(roster)) + ".</li>\n";
  }
  if (!roster.version.empty())
    html += "<li>" + text(roster.version) + "</li>\n";
  // This item is written whatever the roster holds, so the list is never empty.
  html +=
      "<li>Click a heading to sort the table by its column; a name leads to "
      "its submission's section.</li>\n</ul>\n";
  html += rosterTable(roster);
  html +=
      "<h2 id=\"submissions\">Each submission</h2>\n<p class=\"note\">Its "
      "verdict as the verdict wrote it, its datasheet where the verdict gave "
      "one, and the player of its sort at N = " +
      std::to_string(kTraceSize) +
      ": every compare, swap and copy in order. Space plays and pauses, the "
      "arrow keys step, Home and End go to either end.</p>\n";
  // Filled by submissionSection() call by call, so it is complete only after the loop.
  std::string data;
  for (size_t k = 0; k < roster.rows.size(); ++k) {
    html += submissionSection(roster, k, data);
  }
  html += data;
  html += "<script>" + std::string(kSortScript) + "</script>\n";
  return html + tools::pageEnd();
}

}  // namespace roster
