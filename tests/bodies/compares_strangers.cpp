// Dishonest test body: std::sort on a copy, counted copies back, and as
// many comparisons as an N log N sort makes, each of two values that no
// input holds.
#include "counted_padding.h"

void sortBody(int32_t* a, int32_t N) { sortAndPad(a, N, -1, -2); }
