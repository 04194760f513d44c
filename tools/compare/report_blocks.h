// The content of a comparison's report as blocks, which the markdown and
// the HTML page each render: headings, paragraphs, lists, fit lines and
// titled tables of header and rows.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

struct ReportTable {
  std::vector<std::string> header;  // the first column's name, then labels
  std::vector<std::vector<std::string>> rows;
  bool numeric = true;  // columns aligned right
};

struct ReportBlock {
  enum class Kind { kHeading, kParagraph, kItems, kFits, kTable };
  Kind kind = Kind::kParagraph;
  int level = 0;                   // of a heading: 1 to 3
  std::string text;                // of a heading or a paragraph
  std::vector<std::string> lines;  // of a list (no "- ") or of fit lines
  ReportTable table;
};

// The blocks of markdownReport(), in order.
std::vector<ReportBlock> reportBlocks(const std::vector<InputResults>& inputs,
                                      int samples);

// The blocks as markdown.
std::string markdownOf(const std::vector<ReportBlock>& blocks);

}  // namespace compare
