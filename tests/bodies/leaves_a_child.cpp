// Broken test body: at the first array of two values or more (the first
// that every program sorts soon after it starts), starts a background process,
// which appends its pid to the file that SORTBENCH_TEST_ORPHAN_FILE names, and
// then never returns.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t N) {
  if (N < 2) return;
  if (const char* file = std::getenv("SORTBENCH_TEST_ORPHAN_FILE")) {
    const std::string command =
        "sleep 60 & echo $! >> '" + std::string(file) + "'";
    if (std::system(command.c_str()) != 0) std::abort();
  }
  for (;;) pause();
}
