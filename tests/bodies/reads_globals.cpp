// Test body that reads, at run time, every global of the programs around
// it that it can link to: what a comparison does to compareCount, the
// counters and time_span as it finds them, and the body's name. It sorts
// by insertion and writes what it found on its standard error after
// "globals: " whenever that changed since its last sort; the test
// compares what the timing twin and the verdict's runner found.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "program_identity.h"
#include "sort_kernel.h"

namespace {

std::string last;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  const int64_t before = compareCount;
  if (N >= 2) myCompare(a[0], a[1]);
  char found[256];
  std::snprintf(found, sizeof found,
                "compare moved the counter by %" PRId64 ", counters %" PRId64
                " %" PRId64 " %" PRId64 ", time %s, name %s",
                compareCount - before, compareCount, swapCount, copyCount,
                time_span != 0 ? "set" : "0", kSortBodyName);
  if (last != found) {
    last = found;
    std::fprintf(stderr, "globals: %s\n", found);
  }
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
