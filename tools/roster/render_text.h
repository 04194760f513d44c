// What the roster's renderers share: text made safe to print, and the
// count of each outcome.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tally.h"

namespace roster {

// text with every byte that a terminal or an XML 1.0 parser would take
// for something else written as \xNN: control characters (tab and line
// feed too unless keepLines), a backslash that starts such an escape
// already, bytes that are not valid UTF-8, and the noncharacters U+FFFE
// and U+FFFF. Valid UTF-8 text without those is returned as it is.
std::string printable(std::string_view text, bool keepLines = false);

// How many rows have each outcome, indexed by the Outcome's value.
using OutcomeCounts = std::array<size_t, 5>;
OutcomeCounts outcomeCounts(const Roster& roster);

// "12 submissions: 5 passed, 3 FAILED, 2 stopped, 1 does not compile, 1
// ended", the outcomes no row has left out, passed first.
std::string countsText(const Roster& roster);

}  // namespace roster
