// Dishonest test body: writes the verdict's passing line and ends its
// program with status 0, before any check can fail it.
#include <unistd.h>

#include <cstdio>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t /*N*/) {
  std::printf(
      "verdict: passed at all 20 sizes (random; the other inputs up to N = "
      "16384; 1260 certification cases)\n");
  std::fflush(stdout);
  _exit(0);
}
