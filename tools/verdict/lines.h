// The verdict's lines: written one at a time, whole; and the rules broken
// so far, where and how often, from which the problem lines are shortened
// where they repeat and the last line is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verdict_lines.h"

namespace verdict {

// Writes one line of the verdict to standard output, whole.
void say(const std::string& line);

// "N = 16 (sorted)", or "N = 16" for the sweep's own data.
std::string where(int64_t N, std::string_view input);

// The group of an input, as the last line counts them: "certification"
// for every certification case, "exhaustive" for every array of the
// exhaustive families, else the input itself.
std::string_view inputGroup(std::string_view input);

// The rules broken so far, in the order they were first broken.
class BrokenRules {
 public:
  // Notes that rule was broken at N of input; returns whether it had been
  // broken on input before (its problem line can then be short).
  bool note(protocol::Rule rule, int64_t N, std::string_view input);

  bool any() const { return !rules_.empty(); }
  // Whether rule was broken anywhere.
  bool has(protocol::Rule rule) const;

  // The summary lines of the rules broken at more than one size of input
  // (its group): "<input>: <rule's words> at <k> sizes, N = <first> …
  // <last>".
  std::vector<std::string> repeated(std::string_view input) const;

  // What the last line of a failed verdict says of them: each rule once,
  // where it was first broken, how often there, and on how many more
  // inputs, the rules of a wrong result (order, values) first, the others
  // in the order they were first broken: "out of order at N = 3 (values
  // 3, 2, 1) and on 2 more inputs; writes outside arrSwap/myCopy at 20
  // sizes, N = 2 … 1048576 (random)".
  std::string summary() const;

 private:
  struct Place {
    std::string group;
    std::string first;      // the first input of the group where it broke
    int64_t firstOwnN = 0;  // that input's N
    int count = 0;
    int64_t firstN = 0;
    int64_t lastN = 0;
  };
  struct Broken {
    protocol::Rule rule;
    std::vector<Place> places;
  };
  std::vector<Broken> rules_;
};

}  // namespace verdict
