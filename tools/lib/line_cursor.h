// What the run readers share: the lines of a file as a cursor, and the
// pieces of text they name in their errors. Internal to the readers
// (data_file.cpp, console_report.cpp).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"
#include "run_data.h"
#include "sweep_format.h"

namespace tools::reading {

// The lines of a file, with their numbers, as a cursor. A byte-order mark
// at the start and a carriage return before a line feed are not part of a
// line, and trailing empty lines are not read at all. A last line without
// its line feed (the writer was cut off) is not read either: cutError()
// names it.
class Lines {
 public:
  Lines(std::string_view content, std::string name) : name_(std::move(name)) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    size_t start = 0;
    while (start < content.size()) {
      const size_t end = content.find('\n', start);
      if (end == std::string_view::npos) {
        cut_ = static_cast<int>(lines_.size()) + 1;
        break;
      }
      std::string_view line = content.substr(start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
    if (cut_ == 0) {
      while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    }
  }

  bool atEnd() const { return next_ == lines_.size(); }
  // The line at the cursor ("" at the end), and its number (1-based).
  std::string_view peek() const { return atEnd() ? "" : lines_[next_]; }
  int number() const { return static_cast<int>(next_) + 1; }
  std::string_view take() { return lines_[next_++]; }

  // The error what at the line at the cursor, or at an earlier one.
  ReadError at(std::string what) const { return at(number(), std::move(what)); }
  ReadError at(int line, std::string what) const {
    return ReadError{name_, line, std::move(what)};
  }
  // The error for a file cut off inside a line, unless the run was stopped
  // at an unknown moment, when that is expected.
  std::optional<ReadError> cutError(bool stopped) const {
    if (cut_ == 0 || stopped) return std::nullopt;
    return at(cut_, "truncated: the line ends without its line feed");
  }

 private:
  std::string name_;
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
  int cut_ = 0;
};

// text in double quotes, with control characters and other bytes outside
// printable ASCII escaped, and shortened when long.
inline std::string excerpt(std::string_view text) {
  constexpr size_t kLongest = 60;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

// A whole number of the form sortbench writes (no sign, no leading zeros):
// its value, or nothing with the problem in error.
inline std::optional<int64_t> wholeNumber(std::string_view text,
                                          std::string& error) {
  const bool digits = !text.empty() &&
                      text.find_first_not_of("0123456789") == text.npos &&
                      (text.size() == 1 || text[0] != '0');
  if (!digits) {
    error = excerpt(text) + " is not a whole number";
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) {
    error = std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "") +
            " is out of range (0 to " +
            std::to_string(std::numeric_limits<int64_t>::max()) + ")";
    return std::nullopt;
  }
  return value;
}

// Whether N is one of sizes.
inline bool isSizeOf(const std::vector<int64_t>& sizes, int64_t N) {
  return std::find(sizes.begin(), sizes.end(), N) != sizes.end();
}

inline std::string sizeName(int64_t N) { return "N = " + std::to_string(N); }

// The sizes of a run as its errors name them: "2, 4, ..., 1048576" for the
// sweep's, "500, 1000, 3000" for others (the first, "...", the last when
// there are many).
inline std::string sizesText(const std::vector<int64_t>& sizes) {
  if (sizes == sweep::sweepSizes()) return "2, 4, ..., 1048576";
  if (sizes.size() > 6) {
    return std::to_string(sizes.front()) + ", " + std::to_string(sizes[1]) +
           ", ..., " + std::to_string(sizes.back());
  }
  std::string text;
  for (const int64_t N : sizes) {
    text += (text.empty() ? "" : ", ") + std::to_string(N);
  }
  return text;
}

// Why a run read so far cannot stand as a run that ended early: it holds
// passes of its sizes, and needs minPasses of them (or all, when it has
// fewer).
inline std::string tooShort(int passes, int minPasses,
                            const std::vector<int64_t>& sizes) {
  const auto all = static_cast<int>(sizes.size());
  const int needed = std::min(minPasses, all);
  if (passes >= needed) return "";
  return "the run ended after " +
         (passes == 0 ? std::string("no size")
                      : sizeName(sizes[static_cast<size_t>(passes - 1)])) +
         " (" + std::to_string(passes) + " of " + std::to_string(all) +
         " sizes): at least " + std::to_string(needed) + " are needed";
}

// The error for a file with no line: none for a run stopped before it
// wrote any, when that is accepted.
inline std::optional<ReadError> emptyFile(const Lines& lines,
                                          const ReadOptions& options) {
  if (options.stopped && options.minPasses == 0) return std::nullopt;
  return lines.at("empty file");
}

// Takes the lines that follow a run's first line when the run sorted a
// named input or sizes of its own: "# input: sorted", then "# sizes: 500,
// 1000"; input and sizes are the run's (random and the sweep's sizes for a
// run without them).
inline std::optional<ReadError> readHead(Lines& lines, std::string& input,
                                         std::vector<int64_t>& sizes) {
  input = kSweepInput;
  sizes = sweep::sweepSizes();
  if (lines.peek().starts_with(sweep::kInputLine)) {
    const std::string_view name = lines.peek().substr(sweep::kInputLine.size());
    const inputs::Input* known = inputs::find(name);
    if (known == nullptr || known->pattern == inputs::Pattern::kRandom) {
      return lines.at("expected an input other than random after \"" +
                      std::string(sweep::kInputLine) + "\", found " +
                      excerpt(name));
    }
    input = name;
    lines.take();
  }
  if (!lines.peek().starts_with(sweep::kSizesLine)) return std::nullopt;
  std::string_view list = lines.peek().substr(sweep::kSizesLine.size());
  std::vector<int64_t> own;
  for (;;) {
    const size_t end = list.find(sweep::kSizesSeparator);
    std::string error;
    const std::optional<int64_t> N = wholeNumber(list.substr(0, end), error);
    if (!N || *N > sweep::kLargestSize || (!own.empty() && *N <= own.back())) {
      return lines.at("expected sizes from 0 to " +
                      std::to_string(sweep::kLargestSize) +
                      " in ascending order, separated by \", \", after \"" +
                      std::string(sweep::kSizesLine) + "\", found " +
                      excerpt(lines.peek().substr(sweep::kSizesLine.size())));
    }
    own.push_back(*N);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + sweep::kSizesSeparator.size());
  }
  sizes = std::move(own);
  lines.take();
  return std::nullopt;
}

}  // namespace tools::reading
