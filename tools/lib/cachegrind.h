// Valgrind's cachegrind as the tools run it: its arguments, what its output
// file counts, and what one element of a sort costs by two such counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"
#include "twin_lines.h"

namespace tools {

// A cache that cachegrind simulated, as its output describes it.
struct SimulatedCache {
  std::string name;  // "I1", "D1", "LL"
  int64_t bytes = 0;
  int64_t lineBytes = 0;
  int64_t ways = 0;
};

// What one run under cachegrind counted: each event of its summary line
// ("Ir", "D1mr", "Bcm", ...), and the caches it simulated (none without
// its cache simulation).
struct CachegrindCount {
  std::map<std::string, double, std::less<>> events;
  std::vector<SimulatedCache> caches;
};

// The valgrind arguments that run a program under cachegrind with its
// output written to outFile: counting instructions alone, or (simulate)
// with cachegrind's cache and branch simulation, whose caches follow this
// machine's unless told otherwise.
std::vector<std::string> cachegrindArguments(
    bool simulate, const std::filesystem::path& outFile);

// Reads the text of a cachegrind output file; why not, when it has no
// events line or no summary line of as many numbers.
Expected<CachegrindCount, std::string> readCachegrindOutput(
    std::string_view text);

// Reads the cachegrind output file at path.
Expected<CachegrindCount, std::string> readCachegrindFile(
    const std::filesystem::path& path);

// What one element of a sort costs: the run of sorts sorts at size N less
// the run of as many empty sorts, over the sorts and N; none when N < 1,
// sorts < 1, or either run lacks an event of the simulation.
std::optional<protocol::Explained> explainedOf(const CachegrindCount& body,
                                               const CachegrindCount& empty,
                                               int64_t sorts, int64_t N);

// "I1 32 KiB (64 B lines, 8-way), D1 48 KiB (64 B lines, 12-way), ...":
// the caches simulated, as one line; "" when there were none.
std::string cachesText(const std::vector<SimulatedCache>& caches);

}  // namespace tools
