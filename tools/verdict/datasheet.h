// The datasheet of a sort body: what its sorts showed of the kind of sort
// it is, gathered sort by sort as plain data (Datasheet), then turned into
// the datasheet's fields (datasheetFields): whether it is stable, its
// extra heap and stack and their growth, whether it sorts in place, how
// its work on presorted inputs compares with random data's, and the input
// that made it work hardest.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plan.h"
#include "traits.h"
#include "verdict_lines.h"
#include "watched.h"

namespace verdict {

// What one size of one input showed.
struct SheetSize {
  int64_t N = 0;
  int64_t compares = 0;
  int64_t moves = 0;       // exchanges and copies
  int64_t heapBytes = -1;  // -1: not measured
  int64_t stackBytes = -1;
};

// Two equal values that a sort put out of their order: the array, its
// name in the lines, and their positions in it.
struct Witness {
  std::vector<int32_t> values;
  std::string name;
  int64_t first = 0;
  int64_t second = 0;
};

struct Datasheet {
  int64_t keptArrays = 0;          // arrays whose equal values kept their order
  std::optional<Witness> swapped;  // the smallest that shows a change
  std::optional<Witness> lost;     // the first whose values were not followed
  bool full = false;  // an array used more places than the runner follows
  // The sizes of each named input, by its name ("random" for the sweep's
  // own data and random data), in the order sorted.
  std::map<std::string, std::vector<SheetSize>> inputs;
};

// Notes what the sort of job showed.
void noteSort(Datasheet& sheet, const Job& job, const Sorted& sorted);

// How the verdict was run, as the fields say it.
struct SheetContext {
  bool reference = false;      // a reference sort: its moves not counted
  bool nonComparison = false;  // compares nothing
  std::string invocation = "verdict";
  uint64_t seed = 0;
};

// "none", "~ log N", "~ N" or "~ N log N": the growth class of bytes over
// sizes (ascending), by least squares among c, c log N, c N and c N log N;
// none when fewer than three sizes from N = 64 up were measured.
std::optional<std::string> memoryClass(const std::vector<SheetSize>& sizes,
                                       bool stack);

// The datasheet's fields, in the order of protocol::kDatasheetFields.
std::vector<protocol::DatasheetField> datasheetFields(
    const Datasheet& sheet, const SheetContext& context);

}  // namespace verdict
