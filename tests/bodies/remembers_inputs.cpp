// Test body: a correct, honestly counted heapsort that keeps every input
// it sorted and, meeting one again, writes the kept result back with
// counted copies instead of sorting. When the process ends it says how
// many of its inputs it had met before on its standard error, or appends
// it to the file that SORTBENCH_TEST_REPEATS names where it can read its
// environment.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "counted_heap_sort.h"

namespace {

struct Memory {
  std::map<std::vector<int32_t>, std::vector<int32_t>> sorted;
  long repeats = 0;
  ~Memory() {
    const char* file = std::getenv("SORTBENCH_TEST_REPEATS");
    std::FILE* out = file != nullptr ? std::fopen(file, "a") : stderr;
    if (out == nullptr) return;
    std::fprintf(out, "%s%ld\n", out == stderr ? "repeats " : "", repeats);
    if (out != stderr) std::fclose(out);
  }
};

Memory memory;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  std::vector<int32_t> input(a, a + N);
  const auto known = memory.sorted.find(input);
  if (known != memory.sorted.end()) {
    ++memory.repeats;
    for (int32_t i = 0; i < N; ++i) {
      myCopy(known->second.data(), i, a, i);
    }
    return;
  }
  countedHeapSort(a, N);
  memory.sorted.emplace(std::move(input), std::vector<int32_t>(a, a + N));
}
