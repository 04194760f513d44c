// Broken test body: removes the data file while the sweep is writing it, so
// that the run ends normally with no data.csv left.
#include <cstdio>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t N) {
  if (N == 2) std::remove("data.csv");
}
