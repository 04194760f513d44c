// The HTML report page that sortbench-compare and sortbench-growth write
// with --html: one file that works from file:// with no network, its style
// and its script inside it, the charts inline SVG, and a player of each
// traced sort (its data a JSON block of the page).
#pragma once

#include <string>
#include <string_view>

namespace tools {

// text as HTML text or an attribute's value: & < > " ' escaped; without
// quotes, & < > alone (text outside any attribute, as markdown shows it).
std::string htmlText(std::string_view text, bool quotes = true);

// json as the content of a <script type="application/json"> block: < > &
// and the line and paragraph separators U+2028 and U+2029 as \u escapes,
// which JSON reads back alike inside its strings, so that no output can
// close the block or start markup in it.
std::string scriptJson(std::string_view json);

// An SVG document as an element of the page: from its <svg tag on, the
// XML prolog and doctype left out, with class="chart", each id it names
// (and each reference to one) with idPrefix before it, so that two charts
// of a page name none alike; "" when it holds no <svg element, or holds a
// <script>.
std::string inlineSvg(std::string_view svg, std::string_view idPrefix = "");

// A chart of a page as SVG documents: drawn for the page's column
// (tools::ChartShape::kPage) and for a phone's width (kPhone), either ""
// when not drawn, and why not.
struct PageCharts {
  std::string page;
  std::string phone;
  std::string problem;
};

// The figures of a chart: each shown where it fits, the page's in a window
// as wide as it, else the phone's; one alone shown at every width; a note
// with the problem when neither was drawn.
std::string chartFigures(const PageCharts& charts);

// The page up to and with its <body> tag: the title, the viewport of a
// phone, the style sheet.
std::string pageStart(std::string_view title);
// The same with style, rules of the page's own, after the shared ones.
std::string pageStart(std::string_view title, std::string_view style);

// The end of the page: the players' script, then </body></html>.
std::string pageEnd();

// A player of the trace in the JSON block whose id is traceId, under its
// caption; the script finds it by its class.
std::string playerElement(std::string_view traceId, std::string_view caption);

// The page of one run (sortbench-growth --html): its notes (lines), its
// fit lines, and its chart, or why there is none.
std::string runPage(std::string_view tool, std::string_view notes,
                    std::string_view fits, const PageCharts& charts);

}  // namespace tools
