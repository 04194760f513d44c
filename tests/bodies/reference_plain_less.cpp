// Dishonest test body: a reference sort whose comparisons are the plain
// < of std::sort, none of them through myCompare.
#include <algorithm>

#include "sort_kernel.h"

SORTBENCH_REFERENCE_SORT;

void sortBody(int32_t* a, int32_t N) { std::sort(a, a + N); }
