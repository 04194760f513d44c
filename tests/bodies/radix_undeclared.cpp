// Test body: a right LSD radix sort that does not declare that it
// compares nothing.
#include "counted_radix_sort.h"

void sortBody(int32_t* a, int32_t N) { countedRadixSort<true>(a, N); }
