/*
 * Collects size options one at a time into a SizeChoice, then resolves them into a list. Bounds
 * are applied only in chosenSizes(), so the options may come in any order.
 */
#include "size_options.h"

#include <algorithm>

#include "command_line.h"
#include "tool.h"

namespace tools {

bool isSizeOption(std::string_view name) {
  return name == "sizes" || name == "min-n" || name == "max-n";
}

void readSizeOption(std::string_view name, std::string_view value,
                    SizeChoice& choice, std::string& error) {
  if (name == "sizes") {
    if (auto given =
            cli::parseSizes("sizes", value, sweep::kLargestSize, error)) {
      choice.sizes = std::move(*given);
    }
    return;
  }
  const std::optional<long> N = wholeNumber("--" + std::string(name), value, 0,
                                            sweep::kLargestSize, error);
  // Any name but min-n lands in maxN, so check isSizeOption() first; a bad value leaves the bound
  // as it was.
  if (N) (name == "min-n" ? choice.minN : choice.maxN) = *N;
}

std::optional<std::vector<int64_t>> chosenSizes(const SizeChoice& choice,
                                                std::string& error) {
  std::vector<int64_t> sizes =
      choice.sizes.empty() ? sweep::sweepSizes() : choice.sizes;
  // Both bounds are inclusive: 8, 64, 512 with minN 64 leaves 64, 512.
  std::erase_if(sizes,
                [&](int64_t N) { return N < choice.minN || N > choice.maxN; });
  if (sizes.empty()) {
    error = "no size between --min-n " + std::to_string(choice.minN) +
            " and --max-n " + std::to_string(choice.maxN);
    return std::nullopt;
  }
  return sizes;
}

}  // namespace tools
