/*
 * Parses a JSON text into a JsonValue tree and looks up members in it. parseJson hands the text to
 * a Reader, whose read() picks a parser by the first character; object() and array() call read()
 * again for nested values. The methods share one cursor, at_, which moves forward only, and a
 * parser leaves it just past what it consumed. A syntax error throws std::runtime_error with the
 * cursor's offset, so no partial tree is returned.
 */
#include "json_value.h"

#include <charconv>
#include <cmath>

namespace sbtest {

namespace {

// Holds a view, so the text must outlive the reader. The cursor is not rewound, so a reader serves
// for one document() call.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = read();
    blanks();
    // Only blanks may follow the value: "1 2" fails at offset 2.
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " +
                             std::to_string(at_));
  }
  // The end of the text reads as '\0', which no grammar rule accepts, so callers can test the next
  // character without a bounds check.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  void expect(std::string_view word) {
    // substr shortens the piece near the end of the text, so a cut-off word such as "tru" compares
    // unequal and fails.
    if (text_.substr(at_, word.size()) != word)
      fail("expected " + std::string(word));
    at_ += word.size();
  }

  JsonValue read() {
    blanks();
    const char c = peek();
    if (c == '{') return JsonValue{object()};
    if (c == '[') return JsonValue{array()};
    if (c == '"') return JsonValue{string()};
    if (c == 't') return expect("true"), JsonValue{true};
    if (c == 'f') return expect("false"), JsonValue{false};
    if (c == 'n') return expect("null"), JsonValue{nullptr};
    // Anything else is tried as a number, so a stray character or the end of the text is reported
    // as a missing digit.
    return JsonValue{number()};
  }

  JsonValue::Object object() {
    JsonValue::Object members;
    ++at_;
    blanks();
    if (peek() == '}') return ++at_, members;
    for (;;) {
      blanks();
      if (peek() != '"') fail("expected a key");
      std::string key = string();
      // A repeated key is an error here, found before its value is read; members keep the order of
      // the text.
      for (const auto& member : members) {
        if (member.first == key) fail("key '" + key + "' twice");
      }
      blanks();
      expect(":");
      members.emplace_back(std::move(key), read());
      blanks();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      expect("}");
      return members;
    }
  }

  JsonValue::Array array() {
    JsonValue::Array items;
    ++at_;
    blanks();
    if (peek() == ']') return ++at_, items;
    for (;;) {
      // After a comma a value must follow, so "[1,]" fails when read() meets the bracket.
      items.push_back(read());
      blanks();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      expect("]");
      return items;
    }
  }

  // Reads four hex digits, most significant first: "00e9" gives 14 * 16 + 9 = 233. A text that
  // ends early fails through peek().
  unsigned hex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = peek();
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) fail("bad \\u escape");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return code;
  }

  // Appends the code point as one to four bytes, six bits to each continuation byte: 0x20AC
  // becomes E2 82 AC.
  static void utf8(unsigned code, std::string& out) {
    const auto put = [&](unsigned byte) { out += static_cast<char>(byte); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }

  std::string string() {
    std::string out;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
      // UTF-8 text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = peek();
      // If the text ends after the backslash this steps past the end, but the '\0' from peek()
      // leads to the default case, which throws before the text is read again.
      ++at_;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = hex4();
          if (code >= 0xD800 && code <= 0xDBFF) {
            expect("\\u");
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate");
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail("lone surrogate");
          }
          utf8(code, out);
          break;
        }
        default:
          fail("bad escape");
      }
    }
  }

  // Walks the JSON grammar first, because from_chars alone would also take forms such as "inf" or
  // "1.". After a leading 0 no further digits are consumed, so "01" stops at the 1 and the caller
  // rejects it.
  double number() {
    const size_t start = at_;
    const auto digits = [&] {
      const size_t first = at_;
      while (peek() >= '0' && peek() <= '9') ++at_;
      if (at_ == first) fail("expected a digit");
    };
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else {
      digits();
    }
    if (peek() == '.') {
      ++at_;
      digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      digits();
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + start, text_.data() + at_, value);
    // A value out of range for double, such as 1e999, is an error and is not rounded to infinity
    // or zero.
    if (error != std::errc() || end != text_.data() + at_ ||
        !std::isfinite(value)) {
      fail("bad number");
    }
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

// Searches the members one by one and throws if the key is absent; has() tests for an optional
// member without throwing.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  for (const auto& [name, member] : object()) {
    if (name == key) return member;
  }
  throw std::runtime_error("JSON: no member '" + std::string(key) + "'");
}

bool JsonValue::has(std::string_view key) const {
  for (const auto& member : object()) {
    if (member.first == key) return true;
  }
  return false;
}

// The names come in the order of the text, so a test can check member order too.
std::vector<std::string> JsonValue::keys() const {
  std::vector<std::string> names;
  for (const auto& member : object()) names.push_back(member.first);
  return names;
}

JsonValue parseJson(std::string_view text) { return Reader(text).document(); }

}  // namespace sbtest
