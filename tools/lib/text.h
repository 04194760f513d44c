// Small pieces of text handling that the tools share: lines of another
// program's output, and lists said as one phrase.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The whole lines of text, without their line feeds; a last line without
// its line feed (its writer was cut off) is left out.
inline std::vector<std::string_view> wholeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0, end = 0;
       (end = text.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The parts with separator between each two: "a, b, c".
inline std::string joined(const std::vector<std::string>& parts,
                          std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace tools
