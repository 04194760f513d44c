// Test body with counts known in closed form: per element two comparisons,
// one exchange and three copies, none of which changes the data.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 0; i < N; ++i) {
    myCompare(a[i], a[i]);
    myCompare(a[i], a[i]);
    arrSwap(a, i, i);
    myCopy(a, i, i);
    myCopy(a, i, i);
    myCopy(a, i, i);
  }
}
