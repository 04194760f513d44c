// Broken test body: writes 20 MiB of text to standard output when asked to
// sort 2 values, far more than any sweep's console report.
#include <cstdio>
#include <cstring>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t N) {
  if (N != 2) return;
  static char line[1 << 12];
  std::memset(line, 'x', sizeof line);
  for (int i = 0; i < 5 << 10; ++i) std::fwrite(line, 1, sizeof line, stdout);
}
