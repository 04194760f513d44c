// What one sortbench run wrote: data.csv and, optionally, the console report
// that gives the measured time of each size.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace growth {

// data.csv holds one pass for each N = 2^1 ... 2^20, in that order.
inline constexpr int kPasses = 20;
using PerPass = std::array<double, kPasses>;

struct RunData {
  PerPass N{};
  PerPass compares{};  // of each pass
  PerPass swaps{};     // of each pass
  PerPass copies{};    // since the start of the run, as the file holds them
  PerPass logN{};
  PerPass nLogN{};
  PerPass nSquared{};
  PerPass nCubed{};
  std::optional<PerPass> seconds;  // from the console report, when read
};

// The copies of each pass alone: the increase of the run-wide count.
PerPass copiesPerPass(const RunData& run);

// Reads data.csv exactly as sortbench writes it (header, then the seven rows
// of each size in order) into run. Returns "" on success, otherwise the
// problem as "<name>:<line>: <what>".
[[nodiscard]] std::string readDataFile(std::istream& in,
                                       const std::string& name, RunData& run);

// Reads the time of each size from a saved console report into
// run.seconds. Returns "" on success, otherwise "<name>:<line>: <what>".
[[nodiscard]] std::string readConsoleTimes(std::istream& in,
                                           const std::string& name,
                                           RunData& run);

}  // namespace growth
