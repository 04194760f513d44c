// Broken test body: an honestly counted heapsort that, asked to sort an
// array of two values or more, forks in a loop, every child too, and never
// returns. Only a process limit that holds keeps it from the machine: never
// run it without one (a verdict run as a user other than root, with
// --process-limit, in its sandbox). Its processes are named kName, by
// which its test tells them from every other.
#include <sys/prctl.h>
#include <unistd.h>

#include "counted_heap_sort.h"

namespace {

constexpr const char* kName = "sortbench-forks";

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (N >= 2) {
    prctl(PR_SET_NAME, kName, 0, 0, 0);
    for (;;) fork();
  }
  countedHeapSort(a, N);
}
