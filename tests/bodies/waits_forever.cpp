// Broken test body: never returns, from the first size on.
#include <unistd.h>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t /*N*/) {
  for (;;) pause();
}
