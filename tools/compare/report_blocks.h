// The content of a comparison's report as blocks, which the markdown and
// the HTML page each render: headings, paragraphs, lists, fit lines and
// titled tables of header and rows; a table per measure, a row per size
// and a column per program, then per program its growth fits, checks and
// how its runs ended (report_blocks.cpp).
#pragma once

#include <string>
#include <vector>

#include "analysis.h"

namespace compare {

struct ReportTable {
  std::vector<std::string> header;  // the first column's name, then labels
  std::vector<std::vector<std::string>> rows;
  bool numeric = true;  // columns aligned right
  // A row per thing described rather than per size: on the page, a card
  // per row, of the header's names and the row's cells.
  bool cards = false;
};

struct ReportBlock {
  enum class Kind { kHeading, kParagraph, kItems, kFits, kTable };
  Kind kind = Kind::kParagraph;
  int level = 0;                   // of a heading: 1 to 3
  std::string text;                // of a heading or a paragraph
  std::vector<std::string> lines;  // of a list (no "- ") or of fit lines
  ReportTable table;
};

// The blocks of the analysed inputs, in order. samples is the most samples
// per size that each process took. With several inputs, a table of every
// program on every input comes first, then the report of each input.
std::vector<ReportBlock> reportBlocks(const std::vector<AnalysedInput>& inputs,
                                      int samples);

}  // namespace compare
