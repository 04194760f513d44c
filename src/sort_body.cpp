// The sort body's own translation unit: the body chosen at configure time
// (SORTBENCH_SORT_BODY), compiled once, and the same object linked into
// every program around it: the counted program, its timing twin and the
// verdict's runner. Nothing here differs between them; what does (the
// primitives, mySort(), the counters) lies in the kernel's variants
// (kernel_counted.cpp, kernel_uncounted.cpp, kernel_runner.cpp), compiled
// once for the whole build and brought inline into the body again by
// link-time optimisation where the build optimises.
#include "sort_kernel.h"

// Before the body, as the kernel has always included it: a body may rely on
// what it declares (size_t among them).
#include <chrono>

#include "include_sort_body.h"

// After the body, where it cannot see them: what it declares of itself.
#include "program_identity.h"

const bool kReferenceSort = sortbench::kReferenceSort<>;
const bool kNonComparisonSort = sortbench::kNonComparisonSort<>;
