// Test body of known work: 64 instructions (no-ops) per call, whatever N,
// and the array left as it is: right on sorted input, where the
// instructions it is counted for per sort are those 64.
#include "sort_kernel.h"

#define SORTBENCH_EIGHT_NOPS "nop\n nop\n nop\n nop\n nop\n nop\n nop\n nop\n"

void sortBody(int32_t* /*a*/, int32_t /*N*/) {
  asm volatile(
      SORTBENCH_EIGHT_NOPS SORTBENCH_EIGHT_NOPS SORTBENCH_EIGHT_NOPS
          SORTBENCH_EIGHT_NOPS SORTBENCH_EIGHT_NOPS SORTBENCH_EIGHT_NOPS
              SORTBENCH_EIGHT_NOPS SORTBENCH_EIGHT_NOPS);
}
