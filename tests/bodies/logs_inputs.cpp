// Test body: an honestly counted heapsort that writes, when the process
// ends, a line per sort that tells its input (a hash of its values in
// order) to its standard error, or to the file that SORTBENCH_TEST_INPUTS
// names where it can read its environment.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "counted_heap_sort.h"

namespace {

struct Log {
  std::vector<uint64_t> inputs;
  ~Log() {
    const char* file = std::getenv("SORTBENCH_TEST_INPUTS");
    std::FILE* out = file != nullptr ? std::fopen(file, "w") : stderr;
    if (out == nullptr) return;
    for (const uint64_t input : inputs) {
      std::fprintf(out, "input %016llx\n",
                   static_cast<unsigned long long>(input));
    }
    if (out != stderr) std::fclose(out);
  }
};

Log log;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  uint64_t hash = 14695981039346656037ULL;
  for (int32_t i = 0; i < N; ++i) {
    hash = (hash ^ static_cast<uint32_t>(a[i])) * 1099511628211ULL;
  }
  log.inputs.push_back(hash);
  countedHeapSort(a, N);
}
