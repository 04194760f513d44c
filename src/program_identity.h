// What a program says of its sort body: the body's name, which the build
// gives in a translation unit of its own (src/body_name.cpp); and, from
// the kernel it is linked with, whether its primitives count nothing (a
// timing twin's) and whether the body declares itself a reference
// (SORTBENCH_REFERENCE_SORT in sort_kernel.h) or a sort that compares
// nothing (SORTBENCH_NON_COMPARISON_SORT), which every variant of the
// kernel defines after the body.
#pragma once

extern const char* const kSortBodyName;
extern const bool kTimingTwin;
extern const bool kReferenceSort;
extern const bool kNonComparisonSort;
