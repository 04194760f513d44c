// Broken test body: a static constructor that never returns, so that its
// program never comes to its first sort.
#include "counted_heap_sort.h"

namespace {

volatile bool spinning = true;

struct Spinner {
  Spinner() {
    while (spinning) {
    }
  }
};
const Spinner spinner;

}  // namespace

void sortBody(int32_t* a, int32_t N) { countedHeapSort(a, N); }
