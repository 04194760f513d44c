// The datasheet made from what the sorts showed, without running any: the
// growth class of a memory series, and the fields of a datasheet from a
// few sorts' traits, read back as compare would read them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "datasheet.h"
#include "verdict_lines.h"

namespace {

using verdict::Datasheet;
using verdict::SheetSize;

// The sizes from 16 to 2^20 with the heap and the stack bytes that
// heap(N) and stack(N) give.
std::vector<SheetSize> series(const std::function<double(double)>& heap,
                              const std::function<double(double)>& stack) {
  std::vector<SheetSize> sizes;
  for (int64_t N = 16; N <= (int64_t{1} << 20); N *= 2) {
    SheetSize size;
    size.N = N;
    size.compares = N;
    size.moves = N;
    size.heapBytes = std::llround(heap(static_cast<double>(N)));
    size.stackBytes = std::llround(stack(static_cast<double>(N)));
    sizes.push_back(size);
  }
  return sizes;
}

struct ClassCase {
  const char* name;
  std::function<double(double)> bytes;
  std::string growth;
};

TEST(DatasheetFields, FitsTheMemoryClasses) {
  const std::vector<ClassCase> cases{
      {"nothing", [](double) { return 0.0; }, "none"},
      {"a fixed frame", [](double) { return 152.0; }, "constant"},
      // A recursion log2 N deep over a fixed frame of its caller's.
      {"a recursion", [](double N) { return 96 + 48 * std::log2(N); },
       "~ log N"},
      {"half the array", [](double N) { return 4 * std::ceil(N / 2); }, "~ N"},
      {"a copy per level", [](double N) { return 4 * N * std::log2(N); },
       "~ N log N"},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(verdict::memoryClass(series(c.bytes, c.bytes), false), c.growth)
        << c.name;
    EXPECT_EQ(verdict::memoryClass(series(c.bytes, c.bytes), true), c.growth)
        << c.name;
  }
  // Too few sizes from N = 64 up tell no class.
  std::vector<SheetSize> few =
      series([](double) { return 8.0; }, [](double) { return 8.0; });
  few.resize(4);  // 16, 32, 64, 128
  EXPECT_EQ(verdict::memoryClass(few, false), std::nullopt);
  // Sizes whose bytes were not measured are no sizes.
  std::vector<SheetSize> unmeasured =
      series([](double) { return -1.0; }, [](double) { return -1.0; });
  EXPECT_EQ(verdict::memoryClass(unmeasured, true), std::nullopt);
}

// The datasheet of sorts whose random and sorted inputs gave sizes, with
// the order traits of a few small arrays.
Datasheet sheetOf(const std::vector<verdict::Traits>& orders) {
  Datasheet sheet;
  for (const verdict::Traits& traits : orders) {
    verdict::Job job;
    job.values = {1, 1, 0};
    job.name = "values 1, 1, 0";
    verdict::Sorted sorted;
    sorted.traits = traits;
    verdict::noteSort(sheet, job, sorted);
  }
  for (const char* input : {"", "sorted"}) {
    for (const SheetSize& size :
         series([](double N) { return 2 * N; },
                [](double N) { return 32 * std::log2(N); })) {
      verdict::Job job;
      job.name = input;
      job.values.assign(static_cast<size_t>(size.N), 0);
      verdict::Sorted sorted;
      sorted.compares = std::string(input).empty() ? 10 * size.N : size.N;
      sorted.swaps = size.N;
      sorted.traits.heapBytes = size.heapBytes;
      sorted.traits.stackBytes = size.stackBytes;
      verdict::noteSort(sheet, job, sorted);
    }
  }
  return sheet;
}

std::string field(const std::vector<protocol::DatasheetField>& fields,
                  std::string_view name) {
  for (const auto& f : fields) {
    if (f.field == name) return f.value;
  }
  return "(none)";
}

TEST(DatasheetFields, SaysStabilityFromTheSmallestWitness) {
  verdict::Traits kept;
  kept.order = verdict::Order::kKept;
  verdict::Traits swapped;
  swapped.order = verdict::Order::kSwapped;
  swapped.first = 0;
  swapped.second = 1;
  verdict::Traits lost;
  lost.order = verdict::Order::kLost;
  const verdict::SheetContext context{false, false, "build/verdict/x", 7};
  const verdict::SheetContext reference{true, false, "build/verdict/x", 7};
  struct Row {
    const char* name;
    std::vector<verdict::Traits> orders;
    verdict::SheetContext context;
    std::string stable;
  };
  const std::vector<Row> rows{
      {"kept",
       {kept, kept},
       context,
       "yes (equal values kept their order in 2 arrays)"},
      {"swapped once",
       {kept, swapped, lost},
       context,
       "no (N = 3: [1, 1, 0] → positions 0 and 1 swapped; build/verdict/x "
       "--case \"values 1, 1, 0\")"},
      {"lost",
       {kept, lost},
       context,
       "not known (at N = 3, [1, 1, 0], a value reached the array through a "
       "place that no counted move wrote: a buffer filled by plain writes)"},
      {"a reference",
       {kept},
       reference,
       "not known (a reference sort: its moves are not counted, so no "
       "value's path can be followed)"},
      {"nothing followed",
       {},
       context,
       "not known (no array with equal values was sorted)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(field(verdict::datasheetFields(sheetOf(row.orders), row.context),
                    "stable"),
              row.stable)
        << row.name;
  }
}

TEST(DatasheetFields, SaysMemoryAdaptivityAndTheWorstInput) {
  const verdict::SheetContext context{false, false, "verdict", 1};
  const auto fields = verdict::datasheetFields(sheetOf({}), context);
  EXPECT_EQ(field(fields, "extra memory"),
            "heap ~ N (2.0 MiB at N = 2^20); stack ~ log N (640 B at N = "
            "2^20) on random");
  EXPECT_EQ(field(fields, "in place"), "no (its heap grows faster than log N)");
  // Sorted was sorted with a tenth of random's compares; the presorted
  // inputs not sorted are not named.
  EXPECT_EQ(field(fields, "adaptive"),
            "sorted 0.10× the compares of random at N = 2^20; moves: sorted "
            "1.00×");
  EXPECT_EQ(field(fields, "worst input found"), "random, compares ~ N");
}

// Where the stack was not measured (AddressSanitizer's build), a heap
// that grows still says no, and one that does not cannot say yes.
TEST(DatasheetFields, SaysInPlaceOnlyFromWhatWasMeasured) {
  struct Row {
    const char* name;
    std::function<double(double)> heap;
    std::string inPlace;
  };
  const std::vector<Row> rows{
      {"a heap of N", [](double N) { return 4 * N; },
       "no (its heap grows faster than log N)"},
      {"no heap", [](double) { return 0.0; },
       "not known (its heap and stack were not both measured)"},
  };
  for (const Row& row : rows) {
    Datasheet sheet;
    for (const SheetSize& size :
         series(row.heap, [](double) { return -1.0; })) {
      verdict::Job job;
      job.values.assign(static_cast<size_t>(size.N), 0);
      verdict::Sorted sorted;
      sorted.compares = size.N;
      sorted.traits.heapBytes = size.heapBytes;
      sorted.traits.stackBytes = size.stackBytes;
      verdict::noteSort(sheet, job, sorted);
    }
    const auto fields = verdict::datasheetFields(sheet, {});
    EXPECT_EQ(field(fields, "in place"), row.inPlace) << row.name;
  }
}

TEST(DatasheetFields, AreReadBackAfterTheLastLine) {
  const std::vector<protocol::DatasheetField> fields{
      {"stable", "yes (equal values kept their order in 2 arrays)"},
      {"extra memory", "heap none; stack constant (152 B at N = 2^20)"},
  };
  std::string output = "verdict: passed at all 20 sizes\n";
  output += std::string(protocol::kDatasheetStart) + "\n";
  for (const auto& f : fields) output += protocol::datasheetLine(f) + "\n";
  const auto read = protocol::readDatasheet(output);
  ASSERT_EQ(read.size(), fields.size());
  for (size_t k = 0; k < fields.size(); ++k) {
    EXPECT_EQ(read[k].field, fields[k].field);
    EXPECT_EQ(read[k].value, fields[k].value);
  }
  // Each of its lines is a verdict's line of its own kind, not a size's.
  for (const std::string& line : {std::string(protocol::kDatasheetStart),
                                  protocol::datasheetLine(fields[0])}) {
    const auto verdictLine = protocol::readVerdictLine(line);
    ASSERT_TRUE(verdictLine) << line;
    EXPECT_EQ(verdictLine->kind, protocol::VerdictLine::Kind::kDatasheet);
  }
  // A field the datasheet does not have is no datasheet line, and an
  // output without the block has no fields.
  EXPECT_FALSE(protocol::readDatasheetLine("  colour: blue"));
  EXPECT_TRUE(
      protocol::readDatasheet("verdict: passed at all 20 sizes\n").empty());
}

}  // namespace
