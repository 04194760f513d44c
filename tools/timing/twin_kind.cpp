// The twin's kind, as the build compiles this file for it (twin_kind.h).
#include "twin_kind.h"

const bool kTimingTwin = SORTBENCH_TWIN_UNCOUNTED != 0;
