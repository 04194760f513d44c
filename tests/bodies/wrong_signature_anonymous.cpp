// Test body with the wrong signature, inside an anonymous namespace as
// helpers are kept: the size as a size_t. The build must stop at compile
// time and name the signature that the harness calls.
#include <cstddef>

#include "sort_kernel.h"

namespace {

void sortBody(int32_t* a, size_t N) {
  for (size_t i = 1; i < N; ++i) {
    for (size_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, static_cast<int32_t>(j - 1), static_cast<int32_t>(j));
    }
  }
}

}  // namespace
