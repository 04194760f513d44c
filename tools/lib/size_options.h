// The sizes a run takes, chosen by --sizes, --min-n and --max-n (the
// options of sortbench-compare and of the timing twins), read and checked
// in one way, with one message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweep_format.h"

namespace tools {

// What --sizes, --min-n and --max-n gave.
struct SizeChoice {
  std::vector<int64_t> sizes;  // of --sizes; none for the sweep's own
  int64_t minN = 0;
  int64_t maxN = sweep::kLargestSize;
};

// Whether name is "sizes", "min-n" or "max-n".
bool isSizeOption(std::string_view name);

// Reads the value of the size option named name into choice; sets error
// when the value is bad.
void readSizeOption(std::string_view name, std::string_view value,
                    SizeChoice& choice, std::string& error);

// The sizes of choice (the sweep's when --sizes was not given) from minN
// to maxN; none, with error set, when no size is left.
std::optional<std::vector<int64_t>> chosenSizes(const SizeChoice& choice,
                                                std::string& error);

}  // namespace tools
