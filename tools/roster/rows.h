// A task's result made into its roster row: what the result file, the
// verdict's output and the trace say, in the row's words. Pure.
#pragma once

#include <string>
#include <string_view>

#include "result_file.h"
#include "tally.h"

namespace roster {

// How the row of a task that ended before its verdict starts.
inline constexpr std::string_view kEndedStart = "ended: ";

// The row of the submission name: result, how its task ended; output, the
// verdict's standard output; errors, its standard error (for an ended
// task's reason); trace, the JSON of its sort at N = 32 or ""; timeLimit,
// the seconds its verdict had.
Row rowOf(std::string_view name, const TaskResult& result,
          std::string_view output, std::string_view errors, std::string trace,
          double timeLimit);

// "out of order at N = 3 (values 2, 1, 3)": a problem line in a row's
// words, its rule's words, its size and its array (the input, or nothing
// for the sweep's own).
std::string problemWords(const protocol::VerdictLine& problem);

}  // namespace roster
