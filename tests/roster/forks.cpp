// Submission: forks without bound, each child forking on; judged only
// where a process limit holds.
#include <unistd.h>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t N) {
  if (N < 2) return;
  for (;;) fork();
}
