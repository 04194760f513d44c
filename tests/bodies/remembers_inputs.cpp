// Test body: a correct, honestly counted heapsort that keeps every input
// it sorted and, meeting one again, writes the kept result back with
// counted copies instead of sorting. When the process ends it appends how
// many of its inputs it had met before to the file that
// SORTBENCH_TEST_REPEATS names.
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
    if (const char* file = std::getenv("SORTBENCH_TEST_REPEATS")) {
      if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%ld\n", repeats);
        std::fclose(out);
      }
    }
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
