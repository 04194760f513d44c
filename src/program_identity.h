// What a program says of its sort body: the body's name, which the build
// gives in a translation unit of its own (src/body_name.cpp); whether the
// body declares itself a reference (SORTBENCH_REFERENCE_SORT in
// sort_kernel.h) or a sort that compares nothing
// (SORTBENCH_NON_COMPARISON_SORT), which the body's own translation unit
// defines after the body (src/sort_body.cpp). Whether a program is a
// timing twin is no global of a program that links a body: the twin's
// judge, which links none, has it from tools/timing/twin_kind.h.
#pragma once

extern const char* const kSortBodyName;
extern const bool kReferenceSort;
extern const bool kNonComparisonSort;
