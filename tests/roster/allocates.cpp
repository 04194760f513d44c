// Submission: asks for 64 MiB after 64 MiB, never touched and never given
// back, until an allocation fails.
#include <cstddef>
#include <vector>

#include "sort_kernel.h"

namespace {
std::vector<char*> held;
}  // namespace

void sortBody(int32_t* /*a*/, int32_t N) {
  if (N < 2) return;
  for (;;) held.push_back(new char[size_t{64} << 20]);
}
