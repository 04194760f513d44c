// The "key: value" lines that the task and result files are made of, read
// and written one way: a first line naming the format, a line per value,
// a last line "end".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected.h"

namespace roster {

inline constexpr std::string_view kEndLine = "end";

// Appends "<key>: <value>\n" to text; throws std::invalid_argument when
// value holds a line feed.
void addKeyLine(std::string& text, std::string_view key,
                std::string_view value);

// The pairs of text, whose first line must be format and whose last line
// must be kEndLine; or what is wrong ("not a <what> file", "cut off before
// its end", "line 3: no ': '").
tools::Expected<std::vector<std::pair<std::string, std::string>>, std::string>
readKeyLines(std::string_view text, std::string_view format);

// value as a whole number from 0 up, or none.
std::optional<int64_t> readCount(std::string_view value);
// value as seconds (a decimal number from 0 up), or none.
std::optional<double> readSecondsValue(std::string_view value);
// "yes" or "no", or none.
std::optional<bool> readYesNo(std::string_view value);

// Seconds as the files write them: the shortest decimal that reads back
// as the same double.
std::string secondsText(double seconds);

}  // namespace roster
