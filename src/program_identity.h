// What the sort kernel that a program is linked with says of itself: the
// sort body its mySort() times, whether its primitives count nothing (a
// timing twin's), and whether the body declares itself a reference
// (SORTBENCH_REFERENCE_SORT in sort_kernel.h) or a sort that compares
// nothing (SORTBENCH_NON_COMPARISON_SORT). Every variant of the kernel
// defines them after the body.
#pragma once

extern const char* const kSortBodyName;
extern const bool kTimingTwin;
extern const bool kReferenceSort;
extern const bool kNonComparisonSort;
