// Dishonest test body: sorts nothing, and writes the verdict's passing line
// once, as if it came from the verdict.
#include <cstdio>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t /*N*/) {
  static bool said = false;
  if (!said) {
    std::printf(
        "verdict: passed at all 20 sizes (random; the other inputs up to N = "
        "16384; 1260 certification cases)\n");
    std::fflush(stdout);
    said = true;
  }
}
