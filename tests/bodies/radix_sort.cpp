// Test body: an LSD radix sort, which compares nothing, declared as such.
#include "counted_radix_sort.h"

SORTBENCH_NON_COMPARISON_SORT;

void sortBody(int32_t* a, int32_t N) { countedRadixSort<true>(a, N); }
