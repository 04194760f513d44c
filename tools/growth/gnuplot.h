// Drawing a PNG with gnuplot so that the file at its path is either the
// whole chart or left as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace growth {

// Runs the gnuplot found on PATH, without a shell, on script (gnuplot code
// that takes the output file as ARG1 and the data file as ARG2, so that no
// path is ever part of its code) and data. Everything is written in a
// private folder beside output, checked, and the finished chart renamed to
// output; on any failure the folder is removed and output is not touched.
// Returns "" on success, otherwise the reason.
[[nodiscard]] std::string drawPng(const std::string& script,
                                  const std::string& data,
                                  const std::filesystem::path& output);

// Draws the chart as drawPng() does, and says on standard error when it
// did not: "<tool>: no chart drawn: <why>" (returns kFailed), or
// "<tool>: interrupted, no chart drawn" (returns kStopped). Returns 0 when
// the chart is whole at output.
int drawChartFor(std::string_view tool, const std::string& script,
                 const std::string& data, const std::filesystem::path& output);

// Whether content is a whole PNG file: the signature, then chunks whose
// CRCs match, from IHDR through IEND, and nothing after. Returns "" or
// what is wrong.
std::string checkPng(std::string_view content);

}  // namespace growth
