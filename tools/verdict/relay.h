// What the body writes, made harmless before the verdict relays it: every
// control character shown escaped, so that no carriage return or terminal
// escape can rewrite a line the verdict said; every line cut at a bound,
// with how much more it had; and no more kept of a line than the bound,
// however long it runs without a line feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verdict {

// A line of the body's is relayed up to this many of its bytes, the rest
// said as "(… 2.1 MB more)".
inline constexpr size_t kLongestRelayedLine = 4096;
// The child is stopped when the body has written more than this to its
// standard output and error together: far more than any sort's messages,
// and a bound on what a flood costs.
inline constexpr uint64_t kMostOutput = 16'000'000;

// bytes with every control character escaped: "\r", "\n", "\t", others
// below 0x20, 0x7f and the C1 controls as "\xNN"; a byte that is not
// part of valid UTF-8 as "\xNN" too. Printable text, UTF-8 included, as is.
std::string escaped(std::string_view bytes);

// "512 bytes", "3.4 kB", "2.1 MB": a count of bytes in decimal units.
std::string bytesText(uint64_t bytes);

// The text relayed of a line that had kept bytes and more beyond the
// bound: kept escaped, and " (… <more> more)" where more > 0.
std::string relayedText(std::string_view kept, uint64_t more);

// One stream of the body's as it comes in pieces: the lines it completes,
// each with at most kLongestRelayedLine of its bytes kept.
class LineCutter {
 public:
  // Takes the next bytes of the stream; appends the relayed text of each
  // line they complete to lines, and keeps the start of the line they
  // leave open.
  void take(std::string_view bytes, std::vector<std::string>& lines);
  // At the stream's end: appends a last line left without its line feed.
  void finish(std::vector<std::string>& lines);
  // Every byte taken so far.
  uint64_t total() const { return total_; }

 private:
  std::string kept_;   // the open line's first bytes, at most the bound
  uint64_t more_ = 0;  // the open line's bytes beyond them
  uint64_t total_ = 0;
};

}  // namespace verdict
