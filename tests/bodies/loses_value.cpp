// Broken test body: sorts, then, for arrays of 64 or more, overwrites the
// smallest element with the next one: still in order, but a value is lost
// and another duplicated wherever the two differ.
#include <algorithm>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  std::sort(a, a + N);
  if (N >= 64) myCopy(a, 1, 0);
}
