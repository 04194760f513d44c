// Test body with the wrong signature, as a first try often has it: an
// insertion sort of a std::vector. The build must stop at compile time and
// name the signature that the harness calls.
#include <vector>

#include "sort_kernel.h"

void sortBody(std::vector<int32_t>& values) {
  for (size_t i = 1; i < values.size(); ++i) {
    for (size_t j = i; j > 0 && myCompare(values[j - 1], values[j]) > 0; --j) {
      arrSwap(values.data(), static_cast<int32_t>(j - 1),
              static_cast<int32_t>(j));
    }
  }
}
