/*
 * Turns a finished comparison into one HTML page and gets the traces that its players show.
 * traceRuns() runs each counted program with --trace on each input of traceInputs(), in parallel,
 * and keeps for each run either its JSON or the reason there is none. htmlReport() then joins the
 * report blocks, the chart figures and the players into a page, with the JSON in script elements
 * after the players. The helpers between them render blocks as headings, lists, tables or cards,
 * and pass the text of the blocks through htmlText(). The traces must stay grouped by program, as
 * traceRuns() returns them, because htmlReport() opens a section whenever the label changes.
 */
#include "html.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "process.h"
#include "report_page.h"
#include "tool.h"

namespace compare {

namespace {

namespace fs = std::filesystem;
using End = tools::ProcessOutcome::End;
using tools::htmlText;

// A trace run gets this long without a time limit of the comparison's.
constexpr double kTraceSeconds = 60;

// A trace of 32 values is a few hundred operations: more output than this
// is not one.
constexpr size_t kTraceCap = size_t{4} << 20;

// Without a line break find() gives npos, so substr() returns the whole text; empty text stays
// empty.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Why a trace run's outcome holds no trace, or "".
std::string traceProblem(const std::string& label,
                         const tools::ProcessOutcome& outcome) {
  const std::string said = firstLine(outcome.errors);
  const std::string because = said.empty() ? "" : ": " + said;
  switch (outcome.end) {
    case End::kExited:
      // Status 0 alone does not prove a trace: the break leads to the check of the output below
      // the switch. Every other path out of the switch returns a reason.
      if (outcome.status == 0) break;
      if (outcome.status == tools::kBadUsage) {
        return label + " does not support --trace (it ended with status 2" +
               because + ")";
      }
      return "the trace run of " + label + " ended with status " +
             std::to_string(outcome.status) + because;
    case End::kTimeLimit:
      return "the trace run of " + label + " was stopped at its time limit";
    case End::kSignal:
      return "the trace run of " + label + " crashed with " +
             tools::signalName(outcome.signal);
    case End::kTooMuchOutput:
      return "the trace run of " + label + " wrote more than " +
             tools::sizeName(kTraceCap);
    case End::kInterrupted:
      return "interrupted";
    case End::kNotStarted:
      return "cannot run " + label + ": " + outcome.error;
  }
  // Looks only at the first character that is not white space; the JSON is not parsed here. Empty
  // or blank output gives npos, which is tested first so that the index stays in range.
  const size_t start = outcome.output.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || outcome.output[start] != '{') {
    return label + " did not write a trace (no JSON object on its output)";
  }
  return "";
}

std::string tableHtml(const ReportTable& table) {
  std::string html = "<div class=\"table-wrap\"><table";
  html += table.numeric ? " class=\"numeric\">" : ">";
  html += "<thead><tr>";
  for (const std::string& cell : table.header) {
    html += "<th scope=\"col\">" + htmlText(cell) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const std::vector<std::string>& row : table.rows) {
    html += "<tr>";
    // The first cell of a row names it, so it becomes a row header instead of a data cell.
    for (size_t c = 0; c < row.size(); ++c) {
      html += c == 0 ? "<th scope=\"row\">" + htmlText(row[c]) + "</th>"
                     : "<td>" + htmlText(row[c]) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody></table></div>\n";
}

// A card per row: its first cell as the card's title, a heading of level
// level, then each other cell under its column's name.
std::string cardsHtml(const ReportTable& table, int level) {
  // Appended piece by piece: chains of + here set off GCC 12's
  // -Wrestrict.
  std::string tag = "h";
  // HTML has no heading below h6, so level 7 becomes h6.
  tag += std::to_string(std::min(level, 6));
  std::string html = "<div class=\"cards\">\n";
  for (const std::vector<std::string>& row : table.rows) {
    if (row.empty()) continue;
    html += "<section class=\"card\"><";
    html += tag;
    html += '>';
    html += htmlText(row[0]);
    html += "</";
    html += tag;
    html += "><dl>";
    // Starts at 1 because cell 0 is already the title, and stops at the shorter of row and header,
    // so neither is read past its end.
    for (size_t c = 1; c < row.size() && c < table.header.size(); ++c) {
      html += "<dt>";
      html += htmlText(table.header[c]);
      html += "</dt><dd>";
      html += htmlText(row[c]);
      html += "</dd>";
    }
    html += "</dl></section>\n";
  }
  return html + "</div>\n";
}

std::string blocksHtml(const std::vector<ReportBlock>& blocks) {
  // The page's title is its h1; the blocks' first level is h2 when it is
  // not theirs too (one input), and no heading is more than one level
  // below the one before it.
  const bool topLevel =
      std::any_of(blocks.begin(), blocks.end(), [](const ReportBlock& b) {
        return b.kind == ReportBlock::Kind::kHeading && b.level == 1;
      });
  // The level of the last heading written, starting at the page's h1. It also sets the level of
  // card titles, so it must follow the clamped level, not the block's own.
  int last = 1;
  std::string html;
  for (const ReportBlock& block : blocks) {
    switch (block.kind) {
      case ReportBlock::Kind::kHeading: {
        // With a level 1 block present, levels 1 and 2 become h2 and h3; without one, level 2
        // stays h2. A level 4 right after an h2 is held to h3. As last is at least 1, the upper
        // bound never falls below 2, which std::clamp needs.
        last = std::clamp(block.level + (topLevel ? 1 : 0), 2, last + 1);
        std::string tag = "h";
        tag += std::to_string(last);
        html += "<" + tag + ">" + htmlText(block.text) + "</" + tag + ">\n";
        break;
      }
      case ReportBlock::Kind::kParagraph:
        html += "<p>" + htmlText(block.text) + "</p>\n";
        break;
      case ReportBlock::Kind::kItems:
        html += "<ul>\n";
        for (const std::string& line : block.lines) {
          html += "<li>" + htmlText(line) + "</li>\n";
        }
        html += "</ul>\n";
        break;
      case ReportBlock::Kind::kFits: {
        html += "<pre>";
        for (const std::string& line : block.lines) {
          html += htmlText(line) + "\n";
        }
        html += "</pre>\n";
        break;
      }
      case ReportBlock::Kind::kTable:
        // Card titles go one level below the current heading but leave last unchanged, so the next
        // heading is not pushed deeper by them.
        html += block.table.cards ? cardsHtml(block.table, last + 1)
                                  : tableHtml(block.table);
        break;
    }
  }
  return html;
}

}  // namespace

// The inputs to trace: "random" first, even when it was not asked for, then the others in their
// given order, each once. For example sorted, random, sorted gives random, sorted.
std::vector<std::string> traceInputs(const std::vector<std::string>& inputs) {
  std::vector<std::string> traced{"random"};
  for (const std::string& input : inputs) {
    if (std::find(traced.begin(), traced.end(), input) == traced.end()) {
      traced.push_back(input);
    }
  }
  return traced;
}

std::vector<Trace> traceRuns(const std::vector<Program>& programs,
                             const std::vector<std::string>& inputs,
                             double timeLimit, tools::TempFolder& work) {
  std::vector<Trace> traces;
  std::vector<tools::ProcessRequest> requests;
  for (const Program& program : programs) {
    for (const std::string& input : traceInputs(inputs)) {
      // Each trace is pushed together with its request, so index k names the same run in traces,
      // requests and outcomes below.
      traces.push_back({program.label, input, "", ""});
      tools::ProcessRequest request;
      request.program = program.path;
      request.args = {"--trace", std::to_string(kTraceSize), "--input", input};
      // The runs overlap in time, so each gets a folder of its own.
      request.folder = work.newFolder();
      request.outputCap = kTraceCap;
      // A limit of 0 or less means none was set. A limit of 10 stays 10, while 300 and 0 both give
      // 60.
      request.timeLimit =
          timeLimit > 0 ? std::min(timeLimit, kTraceSeconds) : kTraceSeconds;
      requests.push_back(std::move(request));
    }
  }
  // hardware_concurrency() may return 0 when it cannot tell, so at least one job is asked for.
  const auto jobs =
      static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  const std::vector<tools::ProcessOutcome> outcomes =
      tools::runProcesses(requests, jobs, {});
  for (size_t k = 0; k < traces.size(); ++k) {
    traces[k].problem = traceProblem(traces[k].label, outcomes[k]);
    // Either problem or json is filled, never both; htmlReport() chooses between a note and a
    // player by problem alone.
    if (traces[k].problem.empty()) traces[k].json = outcomes[k].output;
    // With an error code remove_all() does not throw on a file system error, so a folder that
    // cannot be removed does not cost the traces.
    std::error_code ignored;
    fs::remove_all(requests[k].folder, ignored);
  }
  return traces;
}

std::string htmlReport(const std::vector<ReportBlock>& blocks,
                       const std::vector<std::string>& labels,
                       const tools::PageCharts& chart,
                       const std::vector<Trace>& traces,
                       const std::string& footer) {
  std::string html = tools::pageStart("sortbench-compare");
  html += "<h1>sortbench-compare</h1>\n<p class=\"note\">";
  for (size_t p = 0; p < labels.size(); ++p) {
    html += (p == 0 ? "" : ", ") + std::string("<strong class=\"program\">") +
            htmlText(labels[p]) + "</strong>";
  }
  html +=
      "</p>\n<nav><a href=\"#chart\">chart</a> · <a href=\"#players\">each "
      "sort played</a></nav>\n";
  html += blocksHtml(blocks);
  html += "<h2 id=\"chart\">Chart</h2>\n" + tools::chartFigures(chart);
  html += "<h2 id=\"players\">Each sort played at N = " +
          std::to_string(kTraceSize) +
          "</h2>\n<p class=\"note\">Every compare, swap and copy of the "
          "counted program, in order. A compare names two values, not their "
          "places: among equal values the player lights those nearest to "
          "where the sort last worked. A value the sort holds in a local is "
          "drawn beside the array while it holds it. Space plays and pauses, "
          "the arrow keys step, Home and End go to either end.</p>\n";
  std::string data;
  std::string section;
  for (size_t k = 0; k < traces.size(); ++k) {
    const Trace& trace = traces[k];
    // A new label closes the section before it, if there is one, and opens its own. The last
    // section is closed after the loop.
    if (k == 0 || traces[k - 1].label != trace.label) {
      if (k > 0) html += "</div></section>\n";
      html += "<section class=\"program-players\"><h3>" +
              htmlText(trace.label) + "</h3><div class=\"players\">\n";
    }
    const std::string caption = trace.label + " on " + trace.input;
    if (!trace.problem.empty()) {
      html += "<div class=\"player-missing\"><h4>" + htmlText(caption) +
              "</h4><p class=\"note\">No player: " + htmlText(trace.problem) +
              ".</p></div>\n";
      // A trace with a problem adds no data, so no script element is written without a player.
      continue;
    }
    // Numbered by position in traces, so ids stay unique but may skip: if the second of three has
    // a problem, the ids are trace-1 and trace-3. The player and its script element must be given
    // the same id.
    const std::string id = "trace-" + std::to_string(k + 1);
    html += tools::playerElement(id, caption);
    data += "<script type=\"application/json\" id=\"" + id + "\">" +
            tools::scriptJson(trace.json) + "</script>\n";
  }
  // With no traces the loop opened no section, so there is nothing to close.
  if (!traces.empty()) html += "</div></section>\n";
  html += data;
  html += "<p class=\"note\">" + htmlText(footer) + "</p>\n";
  return html + tools::pageEnd();
}

}  // namespace compare
