// The comparison in Google Benchmark's JSON format, which its compare.py
// reads: the machine's context, then per program, input and size one
// iteration entry per round that timed it and the aggregates of the rounds
// (json.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"

namespace compare {

// A cache of the first CPU, as /sys describes it.
struct CacheInfo {
  std::string type;  // "Data", "Instruction", "Unified"
  int level = 0;
  int64_t size = 0;    // bytes
  int numSharing = 0;  // CPUs that share it
};

// What the file's context says of the machine and the tool.
struct JsonContext {
  std::string date;  // local time, ISO 8601 with its offset
  std::string hostName;
  std::string executable;
  int numCpus = 0;
  std::optional<int64_t> mhzPerCpu;       // from /proc/cpuinfo, when known
  std::optional<bool> cpuScalingEnabled;  // from cpufreq, when known
  std::vector<CacheInfo> caches;
  std::vector<double> loadAverage;  // 1, 5 and 15 minutes; empty if unknown
  std::string libraryBuildType;     // "release" or "debug"
  std::string buildType;            // CMake's build type of the tool
  std::string version;              // sortbench's
};

// The context of this machine now, and of this build of the tool.
JsonContext machineContext();

// text as a JSON string, quoted: quotes, backslashes and control
// characters escaped, every byte that does not belong to valid UTF-8
// replaced by U+FFFD.
std::string jsonString(std::string_view text);

// The whole file. Each size that a program's twin timed gets, named
// "<program>/<input>/<N>", an iteration entry per round that measured it
// (the round's median time per sort, its samples as the iterations) and
// the aggregates "median" (of every sample of every round) and "ci_low"
// and "ci_high" (its 95% interval), each with the counts and the
// instructions per sort as counters. A size with no time has no entry.
std::string jsonReport(const std::vector<AnalysedInput>& inputs,
                       const JsonContext& context);

}  // namespace compare
