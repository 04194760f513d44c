// The shipped sort body: it does nothing, so a run measures the harness alone
// (every count is 0 and the order check fails for each unsorted size).
#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t /*N*/) {}
