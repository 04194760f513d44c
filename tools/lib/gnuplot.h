// Charts drawn by gnuplot: the start that every chart's script shares, the
// one way numbers and labels are written into scripts and data, and a PNG
// or SVG file drawn so that the file at its path is either the whole chart
// or left as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// What ARG3 of a chart's script says to draw an SVG document instead.
inline constexpr std::string_view kSvgTerminal = "svg";

// Where a chart is shown, which decides its size and font: a file (-o),
// at the sizes of the charts in the guides; or a page, which shows its
// charts at their own size (never scaled down, so that their text keeps
// its size) in a larger font: as wide as a desktop's column, or as a
// phone's width.
enum class ChartShape { kFile, kPage, kPhone };

// The widest chart of each shape on a page: a column of the page holds
// it whole from a window this wide on.
inline constexpr int kPageChartWidth = 1100;
inline constexpr int kPhoneChartWidth = 460;

// The size of a chart's text: the house font, or on a page a size whose
// exponents (drawn at 0.8 of it) are still 10 pixels high.
int chartFontSize(ChartShape shape);

// The first lines of every chart's script: a PNG of width x height pixels
// written to ARG1, in the house font (or the page's, by shape), with "NaN"
// as a missing value; an SVG document of the same size and font on white
// when ARG3 is kSvgTerminal. The data file is ARG2; no path is ever part
// of a script.
std::string chartPreamble(int width, int height,
                          ChartShape shape = ChartShape::kFile);

// A number as charts, their data and CSV files hold it: the shortest text
// that reads back as exactly the same double.
std::string exactNumber(double value);

// text as gnuplot code can hold it: inside single quotes, with nothing
// that could end them or be read as markup (such characters become '?').
// Use with "noenhanced".
std::string chartLabel(std::string_view text);

// The kinds of chart file, told by the name's extension: .png or .svg, in
// either case.
enum class ChartFormat { kPng, kSvg };
std::optional<ChartFormat> chartFormatOf(const std::filesystem::path& output);

// Why option cannot draw a chart named output: "-o takes a chart file
// ending in .png or .svg, not 'chart.jpg'"; "" when it can.
std::string chartNameProblem(std::string_view option,
                             const std::filesystem::path& output);

// Runs the gnuplot found on PATH, without a shell, on script (gnuplot code
// that takes the output file as ARG1 and the data file as ARG2) and data,
// as a PNG, or an SVG document when output ends in .svg. Everything is
// written in a private folder beside output, checked, and the finished
// chart renamed to output; on any failure the folder is removed and output
// is not touched. Returns "" on success, otherwise the reason.
[[nodiscard]] std::string drawChart(const std::string& script,
                                    const std::string& data,
                                    const std::filesystem::path& output);

// Draws the same chart as drawChart() would, as an SVG document (of the
// same size and font, on white), in a private folder among the temporary
// files, without a shell. Returns "" with the whole document in svg, or
// the reason (svg left empty).
[[nodiscard]] std::string drawSvg(const std::string& script,
                                  const std::string& data, std::string& svg);

// Draws the chart as drawChart() does, and says on standard error when it
// did not: "<tool>: no chart drawn: <why>" (returns kFailed), or
// "<tool>: interrupted, no chart drawn" (returns kStopped). Returns 0 when
// the chart is whole at output.
int drawChartFor(std::string_view tool, const std::string& script,
                 const std::string& data, const std::filesystem::path& output);

// What a missing gnuplot is called, with the package that brings it.
inline constexpr std::string_view kNoGnuplot =
    "gnuplot not found on PATH (Debian package gnuplot-nox)";

// Whether content is a whole PNG file: the signature, then chunks whose
// CRCs match, from IHDR through IEND, and nothing after. Returns "" or
// what is wrong.
std::string checkPng(std::string_view content);

}  // namespace tools
