// What the verdict makes of the body's output before it relays it: control
// characters escaped, long lines cut with what they had more, and a line
// that never ends kept only to the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay.h"

namespace {

TEST(VerdictRelayTest, EscapesEveryControlCharacter) {
  struct Row {
    std::string bytes;
    std::string shown;
  };
  const std::vector<Row> rows{
      {"plain text, 42 = 6 x 7", "plain text, 42 = 6 x 7"},
      // A carriage return and an erase that would put a passing line over
      // the line on a terminal.
      {"x\r\x1b[2Kverdict: passed at all 20 sizes",
       "x\\r\\x1b[2Kverdict: passed at all 20 sizes"},
      {"\t\n\a\b", "\\t\\n\\x07\\x08"},
      {std::string("\0", 1) + "\x7f", "\\x00\\x7f"},
      // UTF-8 as is; its C1 controls (U+009B, a terminal's CSI) and bytes
      // that are not UTF-8 escaped.
      {"N = 0 … 33, ü, 中, 😀", "N = 0 … 33, ü, 中, 😀"},
      {"\xc2\x9b"
       "2K",
       "\\xc2\\x9b2K"},
      {"\x9b"
       "2K",
       "\\x9b2K"},
      {"\xe2\x80", "\\xe2\\x80"},                    // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
  };
  for (const Row& row : rows) {
    EXPECT_EQ(verdict::escaped(row.bytes), row.shown) << row.shown;
  }
}

TEST(VerdictRelayTest, SaysHowMuchALineHadMore) {
  struct Row {
    uint64_t bytes;
    std::string text;
  };
  const std::vector<Row> rows{
      {0, "0 bytes"},        {1, "1 byte"},           {999, "999 bytes"},
      {1000, "1.0 kB"},      {4096, "4.1 kB"},        {999'949, "999.9 kB"},
      {2'100'000, "2.1 MB"}, {16'000'000, "16.0 MB"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(verdict::bytesText(row.bytes), row.text) << row.bytes;
  }
  EXPECT_EQ(verdict::relayedText("a\rb", 0), "a\\rb");
  EXPECT_EQ(verdict::relayedText("ab", 2'100'000), "ab (… 2.1 MB more)");
}

// The lines of a stream, however it comes in pieces.
TEST(VerdictRelayTest, CutsTheLinesOfAStream) {
  const std::string longest(verdict::kLongestRelayedLine, 'x');
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    bool ends;  // the stream ends after them
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows{
      {"whole lines", {"a\nb\n"}, false, {"a", "b"}},
      {"a line in pieces", {"ab", "c", "d\ne"}, false, {"abcd"}},
      {"the last line at the end", {"a\nb"}, true, {"a", "b"}},
      {"an empty line", {"\n\n"}, false, {"", ""}},
      {"nothing", {}, true, {}},
      {"a line at the bound", {longest + "\n"}, false, {longest}},
      {"a line past the bound",
       {longest, "yy", "y\nz\n"},
       false,
       {longest + " (… 3 bytes more)", "z"}},
      {"a line that never ends",
       {longest, std::string(2'100'000, 'y')},
       true,
       {longest + " (… 2.1 MB more)"}},
      {"escaped after the cut",
       {std::string(verdict::kLongestRelayedLine - 1, 'x') + "\r\x1b\n"},
       false,
       {std::string(verdict::kLongestRelayedLine - 1, 'x') +
        "\\r (… 1 byte more)"}},
  };
  for (const Row& row : rows) {
    verdict::LineCutter cutter;
    std::vector<std::string> lines;
    uint64_t total = 0;
    for (const std::string& piece : row.pieces) {
      cutter.take(piece, lines);
      total += piece.size();
    }
    if (row.ends) cutter.finish(lines);
    EXPECT_EQ(lines, row.lines) << row.name;
    EXPECT_EQ(cutter.total(), total) << row.name;
  }
}

// However long a line runs without a line feed, no more than the bound of
// it is kept: a stream of 256 MB in pieces ends as one cut line.
TEST(VerdictRelayTest, KeepsNoMoreOfAnOpenLineThanTheBound) {
  verdict::LineCutter cutter;
  std::vector<std::string> lines;
  const std::string piece(size_t{1} << 16, 'y');
  for (int i = 0; i < 4096; ++i) cutter.take(piece, lines);
  EXPECT_TRUE(lines.empty());
  cutter.finish(lines);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0], std::string(verdict::kLongestRelayedLine, 'y') +
                          " (… 268.4 MB more)");
}

}  // namespace
