/*
 * Parses and builds line-based records, and converts their values strictly: a number counts only
 * if the whole text parses. readKeyLines reports a bad file as a message and the value readers
 * answer with an empty optional, so bad input never throws here; addKeyLine does throw, before it
 * has changed text. Pairs come back in file order, repeated keys included.
 */
#include "key_lines.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "text.h"

namespace roster {

void addKeyLine(std::string& text, std::string_view key,
                std::string_view value) {
  // A line feed would make the rest of the value a line of its own, read back as another pair or
  // as the end line.
  if (value.find('\n') != std::string_view::npos) {
    throw std::invalid_argument("the value of '" + std::string(key) +
                                "' holds a line feed");
  }
  text.append(key).append(": ").append(value).push_back('\n');
}

tools::Expected<std::vector<std::pair<std::string, std::string>>, std::string>
readKeyLines(std::string_view text, std::string_view format) {
  const std::vector<std::string_view> lines = tools::wholeLines(text);
  if (lines.empty() || lines.front() != format) {
    return tools::Unexpected{"not a '" + std::string(format) + "' file"};
  }
  // Catches a half-written file; one holding just the format line fails here too.
  if (lines.back() != kEndLine) {
    return tools::Unexpected{std::string("cut off before its end")};
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    // The first ": " splits, so "a: b: c" gives "a" and "b: c".
    const size_t colon = lines[i].find(": ");
    if (colon == std::string_view::npos) {
      return tools::Unexpected{"line " + std::to_string(i + 1) +
                               ": no ': ' after a key"};
    }
    pairs.emplace_back(lines[i].substr(0, colon), lines[i].substr(colon + 2));
  }
  return pairs;
}

std::optional<int64_t> readCount(std::string_view value) {
  int64_t count = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count < 0 ||
      value.empty()) {
    return std::nullopt;
  }
  return count;
}

std::optional<double> readSecondsValue(std::string_view value) {
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars also reads "inf" and "nan", hence isfinite.
  if (error != std::errc() || end != value.data() + value.size() ||
      value.empty() || !std::isfinite(seconds) || seconds < 0) {
    return std::nullopt;
  }
  return seconds;
}

std::optional<bool> readYesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

std::string secondsText(double seconds) {
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, seconds);
  return error == std::errc() ? std::string(digits, end) : "0";
}

}  // namespace roster
