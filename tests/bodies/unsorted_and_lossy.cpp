// Broken test body: leaves the data as they are except that the first
// element is overwritten with the second, so most arrays stay out of order
// and lose a value.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  if (N >= 2) myCopy(a, 1, 0);
}
