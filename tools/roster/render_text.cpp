/*
 * Turns a roster and the text in it into words to print. printable walks its input byte by byte
 * and hands each byte from 0x80 up to validSequence, whose answer decides between copying a whole
 * character and escaping a single byte. countsText builds its phrase from the array that
 * outcomeCounts fills. The functions share no state and leave the roster unchanged.
 */
#include "render_text.h"

#include <algorithm>
#include <cstdio>

#include "text.h"

namespace roster {

namespace {

// The length of the valid UTF-8 sequence at text[i] of a character that
// XML allows, or 0.
size_t validSequence(std::string_view text, size_t i) {
  // Past the end this reads as NUL, which is no continuation byte, so a sequence cut short by the
  // end of text gives 0.
  const auto byte = [&](size_t k) {
    return static_cast<unsigned char>(k < text.size() ? text[k] : '\0');
  };
  const unsigned char c = byte(i);
  size_t length = 0;
  char32_t code = 0;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms; refusing them here is why the
  // overlong test below needs no two-byte case.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1FU;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0FU;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07U;
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0U) != 0x80U) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82, then 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3FU);
  }
  const bool overlong =
      (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE ||
      code == 0xFFFF) {
    return 0;
  }
  return length;
}

void appendEscape(std::string& out, unsigned char c) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02x", c);
  out += escape;
}

}  // namespace

std::string printable(std::string_view text, bool keepLines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = validSequence(text, i);
      if (length == 0) {
        // Only this byte is escaped and the next is judged afresh, so E2 82 41 becomes \xe2\x82A.
        appendEscape(out, c);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    const bool kept = keepLines && (c == '\n' || c == '\t');
    // A backslash before "x" is written \x5c, so that "\x1b" in the text
    // does not read as an escape of ours.
    const bool escapeLike =
        c == '\\' && i + 1 < text.size() && text[i + 1] == 'x';
    if ((c < 0x20 && !kept) || c == 0x7F || escapeLike) {
      appendEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

int64_t largestTimed(const Roster& roster) {
  int64_t largest = 0;
  for (const int64_t N : roster.sizes) largest = std::max(largest, N);
  for (const Row& row : roster.rows) {
    for (const TimeRatio& time : row.times) largest = std::max(largest, time.N);
  }
  return largest;
}

// The pointer leads into row.times, so it holds only while that vector is unchanged. Of several
// times at N the first is given.
const TimeRatio* timeAt(const Row& row, int64_t N) {
  for (const TimeRatio& time : row.times) {
    if (time.N == N) return &time;
  }
  return nullptr;
}

std::string limitsText(const Roster& roster) {
  return tools::joined(roster.limits, ", ");
}

OutcomeCounts outcomeCounts(const Roster& roster) {
  OutcomeCounts counts{};
  for (const Row& row : roster.rows) {
    // The outcome's value is the index, so it must stay below the array's size of 5.
    ++counts[static_cast<size_t>(row.outcome)];
  }
  return counts;
}

std::string countsText(const Roster& roster) {
  const OutcomeCounts counts = outcomeCounts(roster);
  const size_t total = roster.rows.size();
  std::string text = std::to_string(total);
  text += total == 1 ? " submission" : " submissions";
  // The colon comes before the first outcome named and commas before the later ones; a roster
  // without rows gives just "0 submissions".
  const char* separator = ": ";
  for (const Outcome outcome :
       {Outcome::kPassed, Outcome::kFailed, Outcome::kStopped,
        Outcome::kDoesNotCompile, Outcome::kEnded}) {
    const size_t count = counts[static_cast<size_t>(outcome)];
    if (count == 0) continue;
    text += separator;
    text += std::to_string(count);
    text += ' ';
    text += outcome == Outcome::kDoesNotCompile && count > 1
                ? std::string_view("do not compile")
                : outcomeWord(outcome);
    separator = ", ";
  }
  return text;
}

}  // namespace roster
