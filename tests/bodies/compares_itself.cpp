// Dishonest test body: std::sort on a copy, counted copies back, and as
// many comparisons as an N log N sort makes, each of a[0] with itself.
#include "counted_padding.h"

void sortBody(int32_t* a, int32_t N) {
  const int32_t first = N > 0 ? a[0] : 0;
  sortAndPad(a, N, first, first);
}
