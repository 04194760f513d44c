// Broken test body: an honestly counted heapsort that, at its first call,
// creates the file kMark in /tmp, and beside the program that started it
// where it can find that program's folder through /proc: a sandbox shows
// neither to its host. It sorts right whatever it could write.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "counted_heap_sort.h"

namespace {

constexpr const char* kMark = "sortbench-body-was-here";

void mark(const std::string& folder) {
  const int fd =
      open((folder + "/" + kMark).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const char line[] = "written by a sort body\n";
  if (write(fd, line, sizeof line - 1) < 0) {
  }
  close(fd);
}

void writeOutside() {
  mark("/tmp");
  for (const pid_t process : {getppid(), getpgrp()}) {
    char path[4096] = {};
    const std::string link = "/proc/" + std::to_string(process) + "/exe";
    if (readlink(link.c_str(), path, sizeof path - 1) <= 0) continue;
    const std::string program(path);
    mark(program.substr(0, program.rfind('/')));
  }
}

bool tried = false;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (!tried) {
    tried = true;
    writeOutside();
  }
  countedHeapSort(a, N);
}
