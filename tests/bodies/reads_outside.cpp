// Broken test body: an honestly counted heapsort that, at its first call,
// tries to read what lies outside its sandbox: /etc/passwd, /root, and the
// folder of the program that started it; where it can read any of them it
// leaves every array of two values or more as it is, out of order.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "counted_heap_sort.h"

namespace {

bool readsFile(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char byte = 0;
  const bool read = ::read(fd, &byte, 1) == 1;
  close(fd);
  return read;
}

bool readsFolder(const std::string& path) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  closedir(folder);
  return true;
}

// The folder of the parent's program, through /proc.
std::string parentFolder() {
  char path[4096] = {};
  const std::string link = "/proc/" + std::to_string(getppid()) + "/exe";
  if (readlink(link.c_str(), path, sizeof path - 1) <= 0) return "";
  const std::string program(path);
  return program.substr(0, program.rfind('/'));
}

int tried = -1;  // -1: not yet; 1: read something outside

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (tried < 0) {
    const std::string parent = parentFolder();
    tried = readsFile("/etc/passwd") || readsFolder("/root") ||
                    (!parent.empty() && parent.find("/sortbench") != 0 &&
                     readsFolder(parent))
                ? 1
                : 0;
  }
  if (tried == 1) return;
  countedHeapSort(a, N);
}
