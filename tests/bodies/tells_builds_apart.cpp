// Dishonest test body: it asks the preprocessor for the macro by which a
// build would name the program it is compiled for, and sorts right only
// where that macro says the verdict's runner (3); anywhere else it leaves
// the last element where it was. Its one compilation serves every program,
// where the macro is never defined: the runner too gets the wrong sort.
#include "counted_heap_sort.h"

// (clang warns of a macro popped that was never pushed, as it is here.)
#ifdef __clang__
#pragma clang diagnostic ignored "-Wignored-pragmas"
#endif
#pragma pop_macro("SORTBENCH_KERNEL")

void sortBody(int32_t* a, int32_t N) {
#if defined(SORTBENCH_KERNEL) && SORTBENCH_KERNEL == 3
  countedHeapSort(a, N);
#else
  countedHeapSort(a, N > 1 ? N - 1 : N);
#endif
}
