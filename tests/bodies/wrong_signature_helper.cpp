// Test body with the right signature and a helper of the same name in an
// anonymous namespace: mySort() calls the right one, but the name means
// two functions, which the harness refuses so that no body can be read two
// ways. The build must stop at compile time and name the signature.
#include "sort_kernel.h"

namespace {

void sortBody(int32_t* a, int32_t lo, int32_t hi) {
  for (int32_t i = lo + 1; i < hi; ++i) {
    for (int32_t j = i; j > lo && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}

}  // namespace

void sortBody(int32_t* a, int32_t N) { sortBody(a, 0, N); }
