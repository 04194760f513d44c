// Whether a timing twin's runner has primitives that count nothing (a
// timing twin's) or the counted ones (the timing driver of the counted
// body), as the build says: the twin itself links no body.
#include "program_identity.h"

const bool kTimingTwin = SORTBENCH_TWIN_UNCOUNTED != 0;
