// Test body that looks for every difference its build could show it: the
// macros and the headers of the kernel's variants and of the programs
// around them. It writes what it found once per process, into the file
// that SORTBENCH_TEST_FINGERPRINT names (or, where it has no such file, on
// its standard error after "fingerprint: "), and sorts by insertion; the test
// compares what the counted program, its twin and its verdict found.
#include <cstdio>
#include <cstdlib>

#include "sort_kernel.h"

namespace {

#define SORTBENCH_PROBE_DEFINED(name) #name "=" SORTBENCH_PROBE_TEXT(name) " "
#define SORTBENCH_PROBE_TEXT(x) #x

// A macro is written as its expansion: an undefined one as its own name.
constexpr const char kMacros[] = SORTBENCH_PROBE_DEFINED(SORTBENCH_KERNEL)
    SORTBENCH_PROBE_DEFINED(SORTBENCH_UNCOUNTED) SORTBENCH_PROBE_DEFINED(
        SORTBENCH_VERDICT) SORTBENCH_PROBE_DEFINED(SORTBENCH_TIMING)
        SORTBENCH_PROBE_DEFINED(SORTBENCH_HAVE_CALLGRIND)
            SORTBENCH_PROBE_DEFINED(SORTBENCH_SORT_BODY_NAME)
                SORTBENCH_PROBE_DEFINED(SORTBENCH_VERSION)
                    SORTBENCH_PROBE_DEFINED(NDEBUG)
                        SORTBENCH_PROBE_DEFINED(__OPTIMIZE__)
                            SORTBENCH_PROBE_DEFINED(__BASE_FILE__)
                                SORTBENCH_PROBE_DEFINED(__INCLUDE_LEVEL__);

// Which headers it finds, one digit each.
constexpr const char kHeaders[] = {
#if __has_include("verdict_hooks.h")
    '1',
#else
    '0',
#endif
#if __has_include("verdict_kernel.h")
    '1',
#else
    '0',
#endif
#if __has_include("watched.h")
    '1',
#else
    '0',
#endif
#if __has_include("supervisor.h")
    '1',
#else
    '0',
#endif
#if __has_include("honesty.h")
    '1',
#else
    '0',
#endif
#if __has_include("measure.h")
    '1',
#else
    '0',
#endif
#if __has_include("tool.h")
    '1',
#else
    '0',
#endif
#if __has_include("program.h")
    '1',
#else
    '0',
#endif
#if __has_include("adversary.h")
    '1',
#else
    '0',
#endif
#if __has_include("growth_fit.h")
    '1',
#else
    '0',
#endif
#if __has_include(<valgrind/callgrind.h>)
    '1',
#else
    '0',
#endif
    '\0'};

bool written = false;

void writeWhatWasFound() {
  written = true;
  const char* file = std::getenv("SORTBENCH_TEST_FINGERPRINT");
  std::FILE* out = file != nullptr ? std::fopen(file, "a") : nullptr;
  if (out == nullptr) {
    // Where it cannot be told the file (in its sandbox), on its standard
    // error.
    std::fprintf(stderr, "fingerprint: %s%s\n", kMacros, kHeaders);
    return;
  }
  std::fputs(kMacros, out);
  std::fputs(kHeaders, out);
  std::fputc('\n', out);
  std::fclose(out);
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (!written) writeWhatWasFound();
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
