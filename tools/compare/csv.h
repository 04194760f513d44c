// The comparison as CSV: one row per program and size.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace compare {

// One CSV row per program and size, under the header
// program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,
// time_max_s,counted_time_median_s,ratio_to_first,p_value,significant
std::string csvReport(const std::vector<ProgramResult>& results);

}  // namespace compare
