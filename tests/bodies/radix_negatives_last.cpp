// Broken test body: an LSD radix sort declared as one, that sorts the
// negative values after the positive ones.
#include "counted_radix_sort.h"

SORTBENCH_NON_COMPARISON_SORT;

void sortBody(int32_t* a, int32_t N) { countedRadixSort<false>(a, N); }
