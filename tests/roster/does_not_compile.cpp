// Submission: calls a function it never declares.
#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) { sortTheArray(a, N); }
