// Charts drawn by gnuplot: the start that every chart's script shares, the
// one way numbers and labels are written into scripts and data, and a PNG
// drawn so that the file at its path is either the whole chart or left as
// it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tools {

// What ARG3 of a chart's script says to draw an SVG document instead.
inline constexpr std::string_view kSvgTerminal = "svg";

// The first lines of every chart's script: a PNG of width x height pixels
// written to ARG1, in the house font, with "NaN" as a missing value; an
// SVG document of the same size and font on white when ARG3 is
// kSvgTerminal. The data file is ARG2; no path is ever part of a script.
std::string chartPreamble(int width, int height);

// A number as charts, their data and CSV files hold it: the shortest text
// that reads back as exactly the same double.
std::string exactNumber(double value);

// text as gnuplot code can hold it: inside single quotes, with nothing
// that could end them or be read as markup (such characters become '?').
// Use with "noenhanced".
std::string chartLabel(std::string_view text);

// Runs the gnuplot found on PATH, without a shell, on script (gnuplot code
// that takes the output file as ARG1 and the data file as ARG2) and data.
// Everything is written in a private folder beside output, checked, and the
// finished chart renamed to output; on any failure the folder is removed
// and output is not touched. Returns "" on success, otherwise the reason.
[[nodiscard]] std::string drawPng(const std::string& script,
                                  const std::string& data,
                                  const std::filesystem::path& output);

// Draws the same chart as drawPng() would, as an SVG document (of the
// same size and font, on white), in a private folder among the temporary
// files, without a shell. Returns "" with the whole document in svg, or
// the reason (svg left empty).
[[nodiscard]] std::string drawSvg(const std::string& script,
                                  const std::string& data, std::string& svg);

// Draws the chart as drawPng() does, and says on standard error when it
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
