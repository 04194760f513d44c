// Broken test body: a global constructor leaves a process behind, in a
// session of its own, that holds every descriptor of its program's and
// sleeps under the name sortbench-twin-sleeper; the body never returns
// from an array of two values or more.
#include <unistd.h>

#include "sort_kernel.h"

namespace {

pid_t leave() {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    execl("/usr/bin/sleep", "sortbench-twin-sleeper", "600", nullptr);
    _exit(127);
  }
  return child;
}

const pid_t sleeper = leave();

}  // namespace

void sortBody(int32_t* /*a*/, int32_t N) {
  if (sleeper < 0 || N < 2) return;
  for (;;) pause();
}
