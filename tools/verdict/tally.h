// What the verdict found so far, as plain data: the rules broken and
// where, whether the body failed or its program ended, what each family
// and input passed, and where the first size was skipped for the time
// limit. The run fills it; the render turns it into the last line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cases.h"
#include "lines.h"
#include "plan.h"
#include "run.h"

namespace verdict {

struct Tally {
  BrokenRules broken;
  bool failed = false;
  bool ended = false;      // the child is gone: nothing more is sorted
  bool compared = false;   // the body made a counted comparison in any sort
  std::string lastWords;   // how the child ended, for the last line
  std::string lastSorted;  // the last array sorted: "N = 64 (sorted)"
  int certified = 0;       // certification cases sorted
  int exhaustiveArrays = 0;
  int sweepSizes = 0;  // the sweep's own sizes passed, in order
  // The largest power of two, every N from 0 to smallUpTo, and the other
  // sizes that every input other than random passed.
  int64_t otherInputsPower = kOtherInputsLargest;
  int64_t otherInputsSmall = kEverySizeUpTo;
  std::vector<int64_t> otherInputsOthers;
  std::vector<int64_t> randomOthers;  // random's other sizes passed
  std::vector<std::string> warned;    // the inputs warned of their growth
  std::string skipped;  // where the first size was skipped, "" for none
};

// The tally before any sort, under the cap of settings.
inline Tally startingTally(const Settings& settings) {
  Tally tally;
  tally.otherInputsPower = std::min(settings.maxN, kOtherInputsLargest);
  tally.otherInputsSmall = std::min(kEverySizeUpTo, settings.maxN);
  return tally;
}

}  // namespace verdict
