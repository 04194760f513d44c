// Compiles the sort body chosen at configure time (SORTBENCH_SORT_BODY)
// where it is included, as a kernel does. A user's body gets the project's
// warnings shown, but never as errors: a build with warnings as errors is
// for the project's own code (its examples and test bodies included, which
// the build marks with SORTBENCH_OWN_BODY). No include guard: each kernel
// includes it once, where the body belongs.
#ifndef SORTBENCH_OWN_BODY
#pragma GCC diagnostic push
#pragma GCC diagnostic warning "-Wall"
#pragma GCC diagnostic warning "-Wextra"
#pragma GCC diagnostic warning "-Wpedantic"
#pragma GCC diagnostic warning "-Wshadow"
#pragma GCC diagnostic warning "-Wconversion"
#pragma GCC diagnostic warning "-Wsign-conversion"
#endif
#include SORTBENCH_SORT_BODY  // NOLINT(bugprone-suspicious-include)
#ifndef SORTBENCH_OWN_BODY
#pragma GCC diagnostic pop
#endif
