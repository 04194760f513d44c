// Whether a timing twin's runner has primitives that count nothing (a
// timing twin's) or the counted ones (the timing driver of the counted
// body): one of two objects of tools/timing/twin_kind.cpp, as the build
// links it. The twin itself links no body.
#pragma once

extern const bool kTimingTwin;
