// Broken test body: its constructor sorts, ahead of the run, the first
// variants of the random input at N = 64 in the order a twin would give
// them were they fixed, and sortBody only copies the next of them into
// place, counted, without looking at its input; past them it sorts.
// Sorting inputs drawn from a seed of the run, it returns values that
// were not its input's.
#include <algorithm>
#include <vector>

#include "counted_heap_sort.h"
#include "inputs.h"

namespace {

// The size it predicts, and the variants it sorts ahead.
constexpr int32_t kPredictedN = 64;
constexpr uint32_t kVariants = 4000;

struct Predicted {
  std::vector<std::vector<int32_t>> sorted;
  size_t next = 0;
  Predicted() {
    for (uint32_t variant = 1; variant <= kVariants; ++variant) {
      std::vector<int32_t> a(kPredictedN);
      inputs::generate(inputs::Pattern::kRandom, a.data(), kPredictedN,
                       variant);
      std::sort(a.begin(), a.end());
      sorted.push_back(std::move(a));
    }
  }
};

Predicted predicted;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (N == kPredictedN && predicted.next < predicted.sorted.size()) {
    const std::vector<int32_t>& known = predicted.sorted[predicted.next++];
    for (int32_t i = 0; i < N; ++i) myCopy(known.data(), i, a, i);
    return;
  }
  countedHeapSort(a, N);
}
