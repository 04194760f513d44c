// The command line of sortbench-roster.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox_limits.h"

namespace roster {

inline constexpr const char* kTool = "sortbench-roster";

// The limits of a submission unless an option says otherwise: a verdict of
// a minute, room for the largest sort many times over, two minutes of
// processor time per process (a compiler's too), files no larger than a
// build writes, and enough processes for a parallel link.
inline constexpr double kDefaultTimeLimit = 60;
inline constexpr int64_t kDefaultMemoryLimit = int64_t{2} << 30;
inline constexpr int64_t kDefaultCpuSeconds = 120;
inline constexpr int64_t kDefaultFileSize = int64_t{256} << 20;
inline constexpr int64_t kDefaultProcesses = 64;

struct Options {
  std::vector<std::string> submissions;  // files and folders, as given
  int jobs = 0;                          // tasks at once; 0: the cores
  bool sanitize = true;
  bool sandbox = true;
  double timeLimit = kDefaultTimeLimit;  // seconds of a verdict
  tools::SandboxLimits limits{kDefaultMemoryLimit, kDefaultCpuSeconds,
                              kDefaultFileSize, kDefaultProcesses};
  int64_t maxN = 0;            // the verdict's --max-n; 0: its own
  std::string seed;            // the verdict's --seed; "": a new one per task
  std::string cache;           // the work folder; "": the default
  bool csv = false;            // the table as CSV on standard output
  bool json = false;           // the roster as JSON on standard output
  std::string junit;           // "" for no JUnit XML
  std::string html;            // "" for no page
  std::string reference;       // --time: "" for no timing
  std::vector<int64_t> sizes;  // --sizes, for the timing
  bool slurm = false;
  std::string slurmArgs;
  bool resume = false;
  std::string task;  // --task: run this one task folder and exit
};

// Reads the command line into options. Returns the status to exit with
// when the tool is done with it (help, version, a usage error, already
// said), else none.
std::optional<int> parseOptions(int argc, char** argv, Options& options);

// A size as --memory-limit and --file-size-limit take it: a whole number
// of MiB, or of MiB or GiB with the suffix M or G; none for anything else
// (0 too: a submission always runs under a limit).
std::optional<int64_t> readLimitSize(std::string_view text);

// The default work folder: .sortbench-roster beside the first output file,
// or in the current folder.
std::string defaultCache(const Options& options);

}  // namespace roster
