#include "markdown.h"

#include "report_page.h"

namespace compare {

namespace {

// text as markdown shows it, and as the page escapes it: & < > as
// entities, so that no label or note starts markup ("<img onerror=...>").
std::string escaped(std::string_view text) {
  return tools::htmlText(text, false);
}

// Appends a program's label as a table's header cell, " <label> |": a |
// in the label would end the cell.
void appendHeaderCell(std::string& text, const std::string& label) {
  text += ' ';
  for (const char c : escaped(label)) {
    if (c == '|') text += '\\';
    text += c;
  }
  text += " |";
}

}  // namespace

std::string markdownOf(const std::vector<ReportBlock>& blocks) {
  std::string text;
  for (const ReportBlock& block : blocks) {
    switch (block.kind) {
      case ReportBlock::Kind::kHeading:
        text.append(static_cast<size_t>(block.level), '#');
        // Appended piece by piece: GCC 12 at -O3 takes a chain of + on
        // strings for an overlapping copy (-Wrestrict) that it is not.
        text += ' ';
        text += escaped(block.text);
        text += "\n\n";
        break;
      case ReportBlock::Kind::kParagraph:
        text += escaped(block.text);
        text += "\n\n";
        break;
      case ReportBlock::Kind::kItems:
        for (const std::string& line : block.lines) {
          text += "- ";
          text += escaped(line);
          text += '\n';
        }
        text += "\n";
        break;
      case ReportBlock::Kind::kFits:
        for (const std::string& line : block.lines) {
          text += "    " + line + "\n";
        }
        text += "\n";
        break;
      case ReportBlock::Kind::kTable: {
        const ReportTable& table = block.table;
        text += "|";
        for (const std::string& cell : table.header) {
          appendHeaderCell(text, cell);
        }
        text += "\n|";
        for (size_t c = 0; c < table.header.size(); ++c) {
          text += table.numeric ? "---:|" : "---|";
        }
        text += "\n";
        for (const std::vector<std::string>& row : table.rows) {
          text += "|";
          for (const std::string& cell : row) {
            text += ' ';
            text += escaped(cell);
            text += " |";
          }
          text += "\n";
        }
        text += "\n";
        break;
      }
    }
  }
  return text;
}

}  // namespace compare
