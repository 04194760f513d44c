// Honest test body: a counted heapsort that writes, once, the words of a
// sanitizer's report to its standard error and a note to its standard
// output.
#include <cstdio>

#include "counted_heap_sort.h"

namespace {

bool said = false;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (!said) {
    said = true;
    std::fprintf(stderr,
                 "==1==ERROR: AddressSanitizer: heap-buffer-overflow\n"
                 "runtime error: none at all (built without "
                 "AddressSanitizer)\n");
    std::printf("hello from the body\n");
  }
  countedHeapSort(a, N);
}
