// What a program says of its sort body: the body's name, which the build
// gives in a translation unit of its own (src/body_name.cpp); whether the
// body declares itself a reference (SORTBENCH_REFERENCE_SORT in
// sort_kernel.h) or a sort that compares nothing
// (SORTBENCH_NON_COMPARISON_SORT), which the body's own translation unit
// defines after the body (src/sort_body.cpp); and whether the program is a
// timing twin, whose primitives count nothing, which the build tells the
// driver compiled for twins (SORTBENCH_TIMING_TWIN): a constant of the
// driver's, not a global that a body could link to and read.
#pragma once

extern const char* const kSortBodyName;
extern const bool kReferenceSort;
extern const bool kNonComparisonSort;

#ifdef SORTBENCH_TIMING_TWIN
constexpr bool kTimingTwin = true;
#else
constexpr bool kTimingTwin = false;
#endif
