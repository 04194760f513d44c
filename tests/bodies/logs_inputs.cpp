// Test body: an honestly counted heapsort that writes each input it is
// given, one line of values per sort, to the file that
// SORTBENCH_TEST_INPUTS names, when the process ends.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "counted_heap_sort.h"

namespace {

struct Log {
  std::vector<std::vector<int32_t>> inputs;
  ~Log() {
    const char* file = std::getenv("SORTBENCH_TEST_INPUTS");
    if (file == nullptr) return;
    if (std::FILE* out = std::fopen(file, "w")) {
      for (const std::vector<int32_t>& input : inputs) {
        for (const int32_t v : input) std::fprintf(out, "%d ", v);
        std::fprintf(out, "\n");
      }
      std::fclose(out);
    }
  }
};

Log log;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  log.inputs.emplace_back(a, a + N);
  countedHeapSort(a, N);
}
