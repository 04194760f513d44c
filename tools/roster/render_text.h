// What the roster's renderers share: text made safe to print, and the
// count of each outcome.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The size whose ratio the table shows: the largest timed (of the
// roster's sizes and of the rows' times), 0 for none.
int64_t largestTimed(const Roster& roster);

// The row's ratio at N, or nullptr where it has none.
const TimeRatio* timeAt(const Row& row, int64_t N);

// The roster's limits as one phrase: "time limit 60 s, memory limit 2 GiB".
std::string limitsText(const Roster& roster);

// "12 submissions: 5 passed, 3 FAILED, 2 stopped, 1 does not compile, 1
// ended", the outcomes no row has left out, passed first.
std::string countsText(const Roster& roster);

}  // namespace roster
