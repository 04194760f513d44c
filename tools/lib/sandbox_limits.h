// The limits on what a sandbox's processes may take, stated once for every
// sandbox that runs untrusted code (a body's runners, a submission's build):
// address space, processor time and the size of a file per process, set
// with setrlimit() before the sandbox starts, and the number of processes,
// set inside the sandbox's own user namespace, where it counts the
// sandbox's processes alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SandboxLimits {
  int64_t memory = 0;      // bytes of address space per process; 0: none
  int64_t cpuSeconds = 0;  // seconds of processor time per process; 0: none
  int64_t fileSize = 0;    // bytes, the largest file a process may write
  int64_t processes = 0;   // processes (threads too) at once in the sandbox
};

// Sets the memory, processor-time and file-size limits on this process and
// what it starts, soft and hard alike (so that no process can raise them),
// but the memory limit under AddressSanitizer, whose shadow memory needs
// terabytes of address space. For a child about to start a sandbox: calls
// nothing but setrlimit().
void applyProcessLimits(const SandboxLimits& limits);

// Whether the supervisor of a sandbox watches its resident memory against
// the memory limit: under AddressSanitizer, where the limit is no address
// space, and the sanitizer's own watch of resident memory, a thread, does
// not live on in the runner's forked processes.
bool watchesResidentMemory(const SandboxLimits& limits);

// What runs a sandbox's program under the process limit, put before it
// inside the sandbox: the system's prlimit with --nproc, or nothing for no
// limit. Set from inside the sandbox's new user namespace, the limit counts
// only that namespace's processes, whatever else its user runs. It does
// not hold for root (user 0 outside), which the kernel lets pass it.
std::vector<std::string> processLimitPrefix(const SandboxLimits& limits);

// A size as a limit's words say it: "2 GiB", "256 MiB", "4096 bytes".
std::string limitSizeText(int64_t bytes);

}  // namespace tools
