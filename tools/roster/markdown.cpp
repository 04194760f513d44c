/*
 * Turns a graded roster into one markdown document: counts, notes on how the run was set up, the
 * main table, a table of ratios per size if it was timed, and the build errors. Names and verdicts
 * go through cell() before they reach a table or heading, while compiler lines go through
 * printable() into a fenced block. table() expects finished cells and does only the layout.
 * ratioText and sizesPassedText lie outside the unnamed namespace, so other code can word these
 * values the same way.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "render.h"
#include "render_text.h"
#include "report_page.h"
#include "summary.h"

namespace roster {

namespace {

// text as a cell of a table shows it: printable, & < > as entities (so
// that no name or verdict starts markup on GitHub), | escaped (it would
// end the cell).
std::string cell(std::string_view text) {
  std::string out;
  // Entities are made first and hold no |, so the two escapes do not disturb each other: "a|b<c"
  // becomes "a\|b&lt;c".
  for (const char c : tools::htmlText(printable(text), false)) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// How many columns text takes in a terminal: one per character of UTF-8.
size_t width(std::string_view text) {
  // Counts the bytes that are not of the form 10xxxxxx, the continuation bytes of UTF-8: "×" is
  // two bytes and counts once.
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// A table whose cells are already markdown, each column as wide as its
// widest cell, so that it reads in a terminal as on a page; the columns
// whose right[c] is set aligned right.
std::string table(const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& right) {
  // Each row must have exactly as many cells as header, and right as many flags: the loops index
  // all of them by the same column without checking. The minimum of 3 keeps short columns
  // readable.
  std::vector<size_t> widths(header.size(), 3);
  for (size_t c = 0; c < header.size(); ++c) {
    widths[c] = std::max(widths[c], width(header[c]));
    for (const std::vector<std::string>& row : rows) {
      widths[c] = std::max(widths[c], width(row[c]));
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text = "|";
    for (size_t c = 0; c < cells.size(); ++c) {
      // Cannot go below zero, as widths[c] is the maximum over the header and all rows.
      const std::string pad(widths[c] - width(cells[c]), ' ');
      text += ' ';
      text += right[c] ? pad + cells[c] : cells[c] + pad;
      text += " |";
    }
    return text + "\n";
  };
  std::string text = line(header);
  text += '|';
  for (size_t c = 0; c < header.size(); ++c) {
    // The rule also spans the blanks around a cell: at width 3 a left column gets five dashes, a
    // right one four and the colon that aligns it.
    text += std::string(widths[c] + (right[c] ? 1 : 2), '-');
    text += right[c] ? ":|" : "|";
  }
  text += '\n';
  for (const std::vector<std::string>& row : rows) text += line(row);
  return text;
}

// The row's ratio at N, or "—" where it has none.
std::string ratioAt(const Row& row, int64_t N) {
  const TimeRatio* time = timeAt(row, N);
  return time ? ratioText(*time) : "—";
}

// A fence for a code block of lines: longer than any run of backticks in
// them, so that none ends the block.
std::string fenceFor(const std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const std::string& line : lines) {
    size_t run = 0;
    for (const char c : line) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  // Lines whose longest run is three backticks get a fence of four; lines with none get the usual
  // three.
  return std::string(std::max<size_t>(3, longest + 1), '`');
}

}  // namespace

std::string ratioText(const TimeRatio& time) {
  // Reads as ratio× (low–high), with ~ in front when the difference is not significant.
  std::string text = time.significant ? "" : "~";
  text += compare::threeDigits(time.ratio);
  text += "× (";
  text += compare::threeDigits(time.low);
  text += "–";
  text += compare::threeDigits(time.high);
  return text + ")";
}

std::string sizesPassedText(const Row& row) {
  // largestPassed says nothing when no size passed, so it is not shown.
  if (row.sizesPassed == 0) return "none";
  return std::to_string(row.sizesPassed) + ", largest " +
         std::to_string(row.largestPassed);
}

std::string markdownRoster(const Roster& roster) {
  std::string text = "# sortbench-roster\n\n" + countsText(roster) + ".\n\n";
  if (!roster.sandboxed) {
    text +=
        "- **not sandboxed** (--no-sandbox): each submission was built and "
        "ran with the grader's rights\n";
  }
  if (!roster.sanitized) {
    text +=
        "- not sanitized (--no-sanitize): the bodies were not checked for "
        "memory errors\n";
  }
  if (!roster.limits.empty()) {
    text += "- limits: " + cell(limitsText(roster)) + "\n";
  }
  if (!roster.version.empty()) text += "- " + cell(roster.version) + "\n";
  // The blank line ends the list, and is written only if one of the notes above was, so that the
  // table does not run on into the last one.
  if (!roster.sandboxed || !roster.sanitized || !roster.limits.empty() ||
      !roster.version.empty()) {
    text += '\n';
  }

  // A reference set in the roster is what marks it as timed. The time column is then added to
  // header, right and each row alike, which keeps their lengths equal for table().
  const bool timed = !roster.reference.empty();
  const int64_t largest = largestTimed(roster);
  std::vector<std::string> header{"submission", "verdict", "sizes passed",
                                  "compiles"};
  std::vector<bool> right{false, false, false, false};
  if (timed) {
    std::string label = "time vs " + cell(roster.reference);
    if (largest > 0) label += " (N = " + std::to_string(largest) + ")";
    header.push_back(label);
    right.push_back(true);
  }
  std::vector<std::vector<std::string>> rows;
  for (const Row& row : roster.rows) {
    std::vector<std::string> cells{
        cell(row.name),
        cell(row.verdict.empty() ? outcomeWord(row.outcome) : row.verdict),
        sizesPassedText(row), row.compiles ? "yes" : "no"};
    if (timed) cells.push_back(ratioAt(row, largest));
    rows.push_back(std::move(cells));
  }
  text += table(header, rows, right);

  if (timed) {
    std::vector<std::string> sizeHeader{"submission"};
    std::vector<bool> sizeRight{false};
    for (const int64_t N : roster.sizes) {
      sizeHeader.push_back("N = " + std::to_string(N));
      sizeRight.push_back(true);
    }
    std::vector<std::vector<std::string>> sizeRows;
    for (const Row& row : roster.rows) {
      // A row that was not timed is left out here; the main table still shows it, with a dash.
      if (row.times.empty()) continue;
      std::vector<std::string> cells{cell(row.name)};
      for (const int64_t N : roster.sizes) cells.push_back(ratioAt(row, N));
      sizeRows.push_back(std::move(cells));
    }
    if (!sizeRows.empty() && !roster.sizes.empty()) {
      text += "\n## Time vs " + cell(roster.reference) +
              " at each size\n\nThe ratio of median times with its 95% "
              "interval, as sortbench-compare computes it; ~ where the "
              "interval holds 1.\n\n" +
              table(sizeHeader, sizeRows, sizeRight);
    }
  }

  // The heading waits for the first row that has errors to show, so a roster that compiles
  // throughout has no empty section.
  bool errorsHeading = false;
  for (const Row& row : roster.rows) {
    if (row.compiles || row.buildErrors.empty()) continue;
    if (!errorsHeading) text += "\n## Build errors\n";
    errorsHeading = true;
    std::vector<std::string> lines;
    for (const std::string& line : row.buildErrors) {
      // No entities here, since a code block shows them literally. The fence is measured on these
      // converted lines, the ones that are written.
      lines.push_back(printable(line, false));
    }
    const std::string fence = fenceFor(lines);
    text += "\n### " + cell(row.name) + "\n\n" + fence + "\n";
    for (const std::string& line : lines) text += line + "\n";
    text += fence + "\n";
  }
  return text;
}

}  // namespace roster
