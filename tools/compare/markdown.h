// The readable report of a comparison as markdown: the report's blocks
// (report_blocks.h) as headings, paragraphs, lists, indented fit lines and
// tables.
#pragma once

#include <string>
#include <vector>

#include "report_blocks.h"

namespace compare {

// The blocks as markdown, a blank line after each.
std::string markdownOf(const std::vector<ReportBlock>& blocks);

}  // namespace compare
