// The lines of a verdict and of a timing twin about one size:
// "[<input>: ]N = <N>: <text>", written and read piece by piece.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

inline constexpr std::string_view kSizeStart = "N = ";
inline constexpr std::string_view kSizeEnd = ": ";
inline constexpr std::string_view kInputEnd = ": ";

// "[<input>: ]N = <N>: <text>".
inline std::string sizeLine(int64_t N, std::string_view text,
                            std::string_view input = "") {
  std::string line;
  if (!input.empty()) line.append(input).append(kInputEnd);
  line.append(kSizeStart).append(std::to_string(N)).append(kSizeEnd);
  return line.append(text);
}

// The whole number at the start of text, which it removes; none when text
// does not start with one.
inline std::optional<int64_t> takeNumber(std::string_view& text) {
  int64_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < 0) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

// A seed as the verdict and the twin write it, all of text: a whole number
// 0 … 2^64 - 1; none for anything else.
inline std::optional<uint64_t> readSeed(std::string_view text) {
  uint64_t seed = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seed);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return seed;
}

// Removes start from text; whether text started with it.
inline bool take(std::string_view& text, std::string_view start) {
  if (!text.starts_with(start)) return false;
  text.remove_prefix(start.size());
  return true;
}

}  // namespace protocol
