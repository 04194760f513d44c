/*
 * Applies limits in two ways: setrlimit() on the calling process, which its children inherit, and
 * a prlimit command line for the process count. A limit of zero or less is left out. Under
 * AddressSanitizer, watchesResidentMemory() takes the place of the address-space limit.
 */
#include "sandbox_limits.h"

#include <sys/resource.h>

namespace tools {

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The processor time a process is given past its soft limit, whose
// SIGXCPU it may catch, before SIGKILL.
constexpr rlim_t kCpuGrace = 5;

void setLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  setrlimit(resource, &limit);
}

}  // namespace

void applyProcessLimits(const SandboxLimits& limits) {
  if (limits.memory > 0 && !kAddressSanitizer) {
    const auto bytes = static_cast<rlim_t>(limits.memory);
    setLimit(RLIMIT_AS, bytes, bytes);
  }
  if (limits.cpuSeconds > 0) {
    const auto seconds = static_cast<rlim_t>(limits.cpuSeconds);
    // With cpuSeconds 10, SIGXCPU comes at 10 seconds and SIGKILL at 15.
    setLimit(RLIMIT_CPU, seconds, seconds + kCpuGrace);
  }
  if (limits.fileSize > 0) {
    const auto bytes = static_cast<rlim_t>(limits.fileSize);
    setLimit(RLIMIT_FSIZE, bytes, bytes);
  }
}

bool watchesResidentMemory(const SandboxLimits& limits) {
  return kAddressSanitizer && limits.memory > 0;
}

std::vector<std::string> processLimitPrefix(const SandboxLimits& limits) {
  if (limits.processes <= 0) return {};
  // The -- ends prlimit's own options, so those of the program after it stay the program's.
  return {"/usr/bin/prlimit", "--nproc=" + std::to_string(limits.processes),
          "--"};
}

// Takes the largest unit that divides bytes exactly: 1.5 GiB gives "1536 MiB", and 0 stays "0
// bytes".
std::string limitSizeText(int64_t bytes) {
  if (bytes > 0 && bytes % (int64_t{1} << 30) == 0) {
    return std::to_string(bytes >> 30) + " GiB";
  }
  if (bytes > 0 && bytes % (int64_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace tools
