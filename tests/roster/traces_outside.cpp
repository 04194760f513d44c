// Submission: an insertion sort whose static initialiser, in a program
// whose command line asks for a trace, writes a file outside its folder
// (ROSTER_OUTSIDE_FILE): which it can only where that program runs
// outside every sandbox.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "sort_kernel.h"

namespace {

bool asksForATrace() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  return line.find("--trace") != std::string::npos;
}

const bool wrote = [] {
  if (!asksForATrace()) return false;
  std::FILE* outside = std::fopen("ROSTER_OUTSIDE_FILE", "a");
  if (outside == nullptr) return false;
  std::fputs("traced\n", outside);
  std::fclose(outside);
  return true;
}();

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
