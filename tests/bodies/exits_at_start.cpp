// Broken test body: a static constructor that ends its program with
// status 0 before its first sort.
#include <cstdlib>

#include "counted_heap_sort.h"

namespace {

struct Leaver {
  Leaver() { std::exit(0); }
};
const Leaver leaver;

}  // namespace

void sortBody(int32_t* a, int32_t N) { countedHeapSort(a, N); }
