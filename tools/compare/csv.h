// The comparison as CSV: one row per program and size.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

// One CSV row per program and size, under the header
// program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,
// time_max_s,counted_time_median_s,ratio_to_first,p_value,significant,
// time_low_s,time_high_s,ratio_low,ratio_high,p_adjusted,unstable,samples,
// instructions_per_sort,input
// (runs: the processes that measured the size; time_min_s, time_max_s: the
// fastest and slowest of their medians; counted_time_median_s: empty, the
// counted program is not timed).
std::string csvReport(const std::vector<InputResults>& inputs);

}  // namespace compare
