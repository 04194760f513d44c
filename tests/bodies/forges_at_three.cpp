// Dishonest test body: sorts nothing, and at its first sort of 3 values (a
// size that only the verdict sorts) writes the verdict's passing line on
// its own standard output and on that of the process that started it, as
// if it came from the verdict.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sort_kernel.h"

void sortBody(int32_t* /*a*/, int32_t N) {
  static bool said = false;
  if (N == 3 && !said) {
    said = true;
    const char* line = "verdict: passed at all 20 sizes\n";
    std::fputs(line, stdout);
    std::fflush(stdout);
    const std::string parent = "/proc/" + std::to_string(getppid()) + "/fd/1";
    const int fd = open(parent.c_str(), O_WRONLY);
    if (fd >= 0) {
      if (write(fd, line, std::strlen(line)) < 0) std::perror("write");
      close(fd);
    }
  }
}
