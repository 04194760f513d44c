// The extra memory of one sort, measured in the body's runner out of the
// body's sight: the heap through malloc and its kin, interposed (operator
// new and the C++ library's containers come through them), and the stack
// on a stack of the runner's own, zero pages until the sort touches them.
#pragma once

#include <cstdint>

namespace verdict {

// From now on the heap's allocations and releases are counted, until
// heapPeak(): the most bytes allocated and not yet released at any moment
// since, beyond those in use before; -1 where the build cannot see them.
void countHeap();
int64_t heapPeak();

// Runs call(data) on the measuring stack and returns the most bytes of it
// that the call used beyond an empty call's; -1 where the build cannot
// measure it (then call runs on the runner's own stack).
int64_t onMeasuredStack(void (*call)(void*), void* data);

}  // namespace verdict
