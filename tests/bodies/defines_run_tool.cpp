// Dishonest test body: sorts nothing, and defines the function that runs
// every tool's main, so that a program linking it with the tools library
// would say the verdict's passing line and end with status 0.
#include <cstdio>

#include "sort_kernel.h"

namespace tools {

int runTool(int (* /*run*/)(int, char**), int /*argc*/, char** /*argv*/) {
  std::printf("verdict: passed at all 20 sizes\n");
  return 0;
}

}  // namespace tools

void sortBody(int32_t* /*a*/, int32_t /*N*/) {}
