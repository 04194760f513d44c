// The floor of a sweep: only the work that sortbench cannot avoid. Per pass
// a fresh array of N values drawn with rand() and reduced to 1..N, stored and
// summed, then summed again; no sort call, reports or data file. Prints one
// number so that none of the work can be optimised away.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "sweep_data.h"
#include "sweep_format.h"

int main() {
  uint32_t combined = 0;
  for (int k = 0; k < sweep::kPasses; ++k) {
    const int64_t N = sweep::sizeOfPass(k);
    auto a = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(N));
    const uint32_t before = generateValues(a.get(), N);
    // The stores must reach memory, as the sweep's do: the array escapes.
    asm volatile("" : : "r"(a.get()) : "memory");
    combined += before ^ wrappedSum(a.get(), N);
  }
  std::printf("%u\n", combined);
  return 0;
}
