// The roster's times: each passed submission's timing twin against a
// reference's, in one comparison of sortbench-compare's own rounds and
// analysis, run after every verdict so that nothing else runs beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "tally.h"

namespace roster {

// The sizes timed without --sizes: from 2^10, where a sort lasts long
// enough for its process's start to matter little, to 2^16, where a
// quadratic sort that passed its verdict still takes about a second.
inline constexpr int64_t kDefaultTimedSizes[] = {1024, 4096, 16384, 65536};

// A run of a twin that lasts longer than this is stopped and its size has
// no time: a body that passed its verdict sorts 2^16 in a few seconds at
// the most, and one that does not must not hold the roster for good.
inline constexpr double kTimedRunSeconds = 120;

struct TimingRequest {
  std::filesystem::path reference;  // the reference's counted program
  std::string referenceName;
  // The row of each program to time, and its counted program, with its
  // twin (timing/) and verdict (verdict/) beside it.
  std::vector<std::pair<size_t, std::filesystem::path>> programs;
  std::vector<int64_t> sizes;
  bool sandbox = true;
  std::filesystem::path folder;  // a working folder of the roster's
  int rounds = 0;  // compare's -r; 0 for as many as compare fits in
};

// The times of one program against the first of a comparison at each of
// sizes, from compare's analysis of it: a TimeRatio per size that has a
// ratio (a size no round measured in both, or a wrong result, has none),
// in the order of the sizes; significant where the interval leaves out 1.
std::vector<TimeRatio> timesOf(const compare::ProgramAnalysis& analysis,
                               const std::vector<int64_t>& sizes);

// Times every program of request whose row passed against the reference,
// in one comparison; fills roster.rows[index].times and roster.reference
// and sizes. A row that did not pass gets no times. Assumes every build
// and verdict of the roster has ended: the rounds run one process at a
// time, and a build beside them would slow some of their processes. Throws
// std::invalid_argument on a request that names no row of roster or no
// size, and std::runtime_error saying why the comparison could not run (a
// reference that is not a sortbench program, a twin missing, interrupted).
void timeAgainst(Roster& roster, const TimingRequest& request);

}  // namespace roster
