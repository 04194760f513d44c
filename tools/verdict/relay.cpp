/*
 * Makes a stream of arbitrary bytes fit to print as lines. LineCutter gathers pieces until a line
 * feed, keeping a bounded start of the open line and a count of the rest; relayedText() then
 * escapes what was kept and adds that count. Escaping waits for the whole line, so a UTF-8
 * character split between two pieces is still recognised. finish() has to follow the last take(),
 * or an unterminated last line is lost.
 */
#include "relay.h"

#include <algorithm>
#include <cstdio>

namespace verdict {

namespace {

// The length of the valid UTF-8 sequence at the start of bytes that
// encodes a printable character (no C1 control), or 0.
size_t printableSequence(std::string_view bytes) {
  // Plain char may be signed, which would make the range tests below fail for bytes from 0x80 up.
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    // Continuation bytes, 0xc0 and 0xc1 (which could only start overlong forms) and leads above
    // 0xf4 end here.
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    // Each continuation byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // least is indexed by length: e0 80 80 decodes to 0, below 0x800, and is refused. c2 9b decodes
  // to the C1 control 0x9b and is refused too.
  if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) ||
      code > 0x10ffff || (code >= 0x80 && code <= 0x9f)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      text += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      if (const size_t length = printableSequence(bytes.substr(i))) {
        text.append(bytes.substr(i, length));
        i += length;
        continue;
      }
    }
    // Only the one byte is escaped and the scan resumes at the next, so a broken sequence does not
    // swallow printable text after it.
    switch (byte) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      default: {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        text += hex;
      }
    }
    ++i;
  }
  return text;
}

std::string bytesText(uint64_t bytes) {
  if (bytes < 1000) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  }
  char text[32];
  if (bytes < 1'000'000) {
    std::snprintf(text, sizeof text, "%.1f kB",
                  static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB",
                  static_cast<double>(bytes) / 1e6);
  }
  return text;
}

std::string relayedText(std::string_view kept, uint64_t more) {
  std::string text = escaped(kept);
  if (more > 0) text += " (… " + bytesText(more) + " more)";
  return text;
}

void LineCutter::take(std::string_view bytes, std::vector<std::string>& lines) {
  total_ += bytes.size();
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    // kept_ never grows past the bound, so this subtraction cannot wrap. With 4090 bytes kept, a
    // part of 10 adds 6 to kept_ and 4 to more_.
    const size_t room = kLongestRelayedLine - kept_.size();
    kept_.append(part.substr(0, std::min(room, part.size())));
    more_ += part.size() - std::min(room, part.size());
    // No line feed yet: kept_ and more_ carry the open line over to the next call.
    if (end == std::string_view::npos) return;
    lines.push_back(relayedText(kept_, more_));
    kept_.clear();
    more_ = 0;
    bytes.remove_prefix(end + 1);
  }
}

void LineCutter::finish(std::vector<std::string>& lines) {
  // A stream that ended with a line feed leaves nothing open and gets no extra empty line.
  if (kept_.empty() && more_ == 0) return;
  lines.push_back(relayedText(kept_, more_));
  kept_.clear();
  more_ = 0;
}

}  // namespace verdict
