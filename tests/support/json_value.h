// A small, strict JSON reader for the tests: RFC 8259's grammar, objects
// kept in the order written (a key twice is an error), strings unescaped
// to UTF-8. Throws std::runtime_error naming the offset of what it cannot
// read.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sbtest {

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

  bool isNumber() const { return std::holds_alternative<double>(value); }
  bool isString() const { return std::holds_alternative<std::string>(value); }
  double number() const { return std::get<double>(value); }
  const std::string& string() const { return std::get<std::string>(value); }
  const Array& array() const { return std::get<Array>(value); }
  const Object& object() const { return std::get<Object>(value); }
  // The member key of an object; throws when it has none.
  const JsonValue& operator[](std::string_view key) const;
  bool has(std::string_view key) const;
  // The keys of an object, in order.
  std::vector<std::string> keys() const;
};

// The one value of text, with nothing but blanks around it.
JsonValue parseJson(std::string_view text);

}  // namespace sbtest
