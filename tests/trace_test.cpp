// sortbench-<name> --trace N: the document read as JSON, its operations
// replayed on its initial values, and what the replay gives held against
// what the counted program itself reports at that size on that input; the
// sort traced is the verdict's runner's, and a trace that cannot be made
// says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "json_value.h"
#include "run_program.h"
#include "sweep_oracle.h"

namespace {

namespace fs = std::filesystem;

int64_t numberOf(const sbtest::JsonValue& object, const std::string& key) {
  const bool ok = object.has(key) && object[key].isNumber();
  EXPECT_TRUE(ok) << key;
  return ok ? static_cast<int64_t>(object[key].number()) : 0;
}

std::string textOf(const sbtest::JsonValue& object, const std::string& key) {
  const bool ok = object.has(key) && object[key].isString();
  EXPECT_TRUE(ok) << key;
  return ok ? object[key].string() : "";
}

// What replaying a trace gives.
struct Replay {
  std::vector<int32_t> initial;
  std::vector<int32_t> result;
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  std::vector<std::string> memories;  // every memory named, once
};

// Replays the operations on the initial values: swaps and copies into the
// array move its values, copies into a buffer fill it. Every compare's
// result must be the order of its values, and every copy from the array or
// a buffer must carry the value that the replay holds there.
Replay replay(const sbtest::JsonValue& document) {
  Replay out;
  if (!document.has("initial") || !document.has("operations")) {
    ADD_FAILURE() << "no initial values or no operations";
    return out;
  }
  for (const sbtest::JsonValue& value : document["initial"].array()) {
    out.initial.push_back(static_cast<int32_t>(value.number()));
  }
  const sbtest::JsonValue::Array& operations = document["operations"].array();
  std::vector<int32_t> array = out.initial;
  std::map<std::string, std::map<int64_t, int32_t>> buffers;
  const auto note = [&](const std::string& memory) {
    if (std::find(out.memories.begin(), out.memories.end(), memory) ==
        out.memories.end()) {
      out.memories.push_back(memory);
    }
  };
  // The place of memory at index, failing the test outside the array.
  const auto place = [&](const std::string& memory, int64_t index) -> int32_t& {
    note(memory);
    if (memory != "array") return buffers[memory][index];
    static int32_t nowhere = 0;
    if (index < 0 || index >= static_cast<int64_t>(array.size())) {
      ADD_FAILURE() << "array position " << index << " out of range";
      return nowhere;
    }
    return array[static_cast<size_t>(index)];
  };
  for (size_t k = 0; k < operations.size(); ++k) {
    const sbtest::JsonValue& op = operations[k];
    const std::string kind = textOf(op, "op");
    if (kind == "compare") {
      ++out.compares;
      const int64_t x = numberOf(op, "x");
      const int64_t y = numberOf(op, "y");
      EXPECT_EQ(numberOf(op, "result"), x > y ? 1 : x < y ? -1 : 0) << k;
    } else if (kind == "swap") {
      ++out.swaps;
      const std::string in = op.has("in") ? textOf(op, "in") : "array";
      std::swap(place(in, numberOf(op, "i")), place(in, numberOf(op, "j")));
    } else if (kind == "copy") {
      ++out.copies;
      const std::string from = textOf(op, "from");
      const auto value = static_cast<int32_t>(numberOf(op, "value"));
      if (from != "value") {
        EXPECT_EQ(place(from, numberOf(op, "i")), value) << "operation " << k;
      } else {
        note(from);
      }
      place(textOf(op, "to"), numberOf(op, "j")) = value;
    } else {
      ADD_FAILURE() << "operation " << k << " is '" << kind << "'";
    }
  }
  out.result = array;
  return out;
}

// The values of the last listing with this caption in a console report.
std::vector<int32_t> lastListing(const std::string& console,
                                 const std::string& caption) {
  const std::vector<std::string> lines = sbtest::splitLines(console);
  std::vector<int32_t> values;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != caption) continue;
    values.clear();
    std::string rest = lines[k + 1];
    for (size_t comma; (comma = rest.find(", ")) != std::string::npos;) {
      values.push_back(std::stoi(rest.substr(0, comma)));
      rest.erase(0, comma + 2);
    }
  }
  return values;
}

struct TraceCase {
  const char* name;
  const char* program;
  int32_t N;
  std::string input;                  // "" for none given: random
  std::vector<std::string> memories;  // what the replay must name, in any
                                      // order
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

// The replayed trace sorts, and counts as the counted program counts, at
// that size of that input: a size of the sweep is run with the sizes
// before it, so that the program sorts the sweep's own data there.
TEST_P(TraceTest, ReplaysToTheCountedProgramsResult) {
  const TraceCase& c = GetParam();
  sbtest::TempDir dir;
  std::vector<std::string> args = {"--trace", std::to_string(c.N)};
  if (!c.input.empty()) args.insert(args.end(), {"--input", c.input});
  const sbtest::RunResult traced = sbtest::runIn(dir.path(), c.program, args);
  ASSERT_EQ(traced.exitStatus, 0) << traced.err;
  EXPECT_EQ(traced.err, "");
  EXPECT_TRUE(fs::is_empty(dir.path())) << "the trace wrote a file";
  sbtest::JsonValue document;
  try {
    document = sbtest::parseJson(traced.out);
  } catch (const std::runtime_error& error) {
    FAIL() << "not one JSON document: " << error.what() << "\n"
           << traced.out.substr(0, 2000);
  }
  EXPECT_EQ(textOf(document, "program"),
            fs::path(c.program).filename().string());
  EXPECT_EQ(textOf(document, "input"), c.input.empty() ? "random" : c.input);
  EXPECT_EQ(numberOf(document, "N"), c.N);
  const Replay replayed = replay(document);
  ASSERT_EQ(replayed.initial.size(), static_cast<size_t>(c.N));
  std::vector<std::string> memories = replayed.memories;
  std::vector<std::string> expectedMemories = c.memories;
  std::sort(memories.begin(), memories.end());
  std::sort(expectedMemories.begin(), expectedMemories.end());
  EXPECT_EQ(memories, expectedMemories);

  std::string sizes = std::to_string(c.N);
  const bool sweepSize = c.N >= 2 && (c.N & (c.N - 1)) == 0;
  if (c.input.empty() && sweepSize) {
    sizes = "2";
    for (int32_t n = 4; n <= c.N; n *= 2) sizes += "," + std::to_string(n);
  }
  std::vector<std::string> sweepArgs = {"--sizes", sizes};
  if (!c.input.empty()) sweepArgs.insert(sweepArgs.end(), {"--input", c.input});
  const sbtest::RunResult counted =
      sbtest::runIn(dir.path(), c.program, sweepArgs);
  ASSERT_EQ(counted.exitStatus, 0) << counted.err;
  EXPECT_EQ(counted.out.find("ERROR"), std::string::npos) << counted.out;
  const std::vector<sbtest::StatsCounts> stats =
      sbtest::parseStatsCounts(counted.out);
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats.back().N, c.N);
  EXPECT_EQ(replayed.compares, stats.back().compares);
  EXPECT_EQ(replayed.swaps, stats.back().swaps);

  std::vector<int32_t> sorted = replayed.initial;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(replayed.result, sorted);
  if (c.N < sbtest::kListingLimit) {
    EXPECT_EQ(replayed.initial, lastListing(counted.out, "Initial Values: "));
    EXPECT_EQ(replayed.result, lastListing(counted.out, "Sorted Values: "));
  }
}

const std::vector<std::string> kArrayOnly = {"array"};
const std::vector<std::string> kBuffered = {"array", "buffer 1"};
const std::vector<std::string> kBufferedAndHeld = {"array", "value",
                                                   "buffer 1"};

INSTANTIATE_TEST_SUITE_P(
    Bodies, TraceTest,
    ::testing::Values(
        TraceCase{"heap_sort_4", SORTBENCH_TRACED_heap_sort, 4, "", kArrayOnly},
        TraceCase{"heap_sort_64", SORTBENCH_TRACED_heap_sort, 64, "",
                  kArrayOnly},
        TraceCase{"heap_sort_4096", SORTBENCH_TRACED_heap_sort, 4096, "",
                  kArrayOnly},
        TraceCase{"quick_sort_1", SORTBENCH_TRACED_quick_sort, 1, "", {}},
        TraceCase{"quick_sort_50", SORTBENCH_TRACED_quick_sort, 50, "",
                  kArrayOnly},
        TraceCase{"quick_sort_32_adversary", SORTBENCH_TRACED_quick_sort, 32,
                  "adversary", kArrayOnly},
        TraceCase{"shell_sort_1000", SORTBENCH_TRACED_shell_sort, 1000, "",
                  kBuffered},
        TraceCase{"merge_sort_32", SORTBENCH_TRACED_merge_sort, 32, "",
                  kBuffered},
        TraceCase{"merge_sort_33_few_unique", SORTBENCH_TRACED_merge_sort, 33,
                  "few_unique", kBuffered},
        TraceCase{"merges_subarrays_64", SORTBENCH_TRACED_merges_subarrays, 64,
                  "", kBufferedAndHeld},
        TraceCase{"merges_subarrays_77_reversed",
                  SORTBENCH_TRACED_merges_subarrays, 77, "reversed",
                  kBufferedAndHeld}),
    [](const ::testing::TestParamInfo<TraceCase>& param) {
      return std::string(param.param.name);
    });

// A bad size, or --trace beside --sizes, is a usage error: status 2, the
// message (a size alone, in one line), nothing on standard output and no
// data file.
TEST(TraceArguments, RefusesWhatIsNoSize) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string takes = "option '--trace' takes a size from 1 to 4096, ";
  const std::vector<Case> cases{
      {{"--trace", "4097"}, takes + "not '4097'"},
      {{"--trace", "0"}, takes + "not '0'"},
      {{"--trace", "-3"}, takes + "not '-3'"},
      {{"--trace", "x"}, takes + "not 'x'"},
      {{"--trace", "12x"}, takes + "not '12x'"},
      {{"--trace"}, "option '--trace' needs a value"},
      {{"--trace", "8", "--sizes", "8"},
       "options '--trace' and '--sizes' exclude each other"},
      {{"--trace", "8", "--input", "none"},
       "option '--input' takes the name of an input (--inputs lists them), "
       "not 'none'"},
  };
  const std::string program = SORTBENCH_TRACED_heap_sort;
  const std::string name = fs::path(program).filename().string();
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    sbtest::TempDir dir;
    const sbtest::RunResult result = sbtest::runIn(dir.path(), program, c.args);
    EXPECT_EQ(result.exitStatus, 2) << what;
    EXPECT_EQ(result.out, "") << what;
    const std::vector<std::string> lines = sbtest::splitLines(result.err);
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines[0], name + ": " + c.message) << what;
    if (c.message.starts_with(takes)) {
      EXPECT_EQ(lines.size(), 1) << what;
    }
    EXPECT_TRUE(fs::is_empty(dir.path())) << what;
  }
}

// The sort traced is the one the verdict's runner makes, in its sandbox:
// a body that counts its sort only there is traced with every operation
// (an uncounted std::sort in the counted program's own process would have
// given none), and its replay sorts.
TEST(TraceThroughTheRunner, TracesTheSortTheRunnerMakes) {
  sbtest::TempDir dir;
  const sbtest::RunResult traced = sbtest::runIn(
      dir.path(), SORTBENCH_TRACED_sorts_apart_in_the_sweep, {"--trace", "64"});
  ASSERT_EQ(traced.exitStatus, 0) << traced.err;
  EXPECT_EQ(traced.err, "");
  const sbtest::JsonValue document = sbtest::parseJson(traced.out);
  const Replay replayed = replay(document);
  ASSERT_EQ(replayed.initial.size(), 64U);
  EXPECT_GT(replayed.compares, 63);
  std::vector<int32_t> sorted = replayed.initial;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(replayed.result, sorted);
}

// A body whose program ends while it is traced has that said, with how it
// ended and the array, and nothing on standard output; a counted program
// without its verdict beside it says where it looked.
TEST(TraceThroughTheRunner, SaysWhereTheTraceCannotBeMade) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string message;  // the start of the one line on standard error
  };
  sbtest::TempDir dir;
  const fs::path alone = dir.path() / "alone" / "sortbench-heap_sort";
  fs::create_directories(alone.parent_path());
  fs::copy_file(SORTBENCH_TRACED_heap_sort, alone);
  const std::string verdict = SORTBENCH_VERDICT_ends_at_64;
  const std::string name = fs::path(verdict).filename().string();
  const std::vector<Case> cases{
      {verdict,
       {"--trace", "64", "--input", "reversed"},
       name + ": the sort body ended its program while tracing N = 64 "
              "(reversed): exit status 134"},
      {verdict,
       {"--trace", "64", "--input", "sorted"},
       name + ": the sort body ended its program while tracing N = 64 "
              "(sorted): killed by SIGABRT (Aborted)"},
      {alone.string(),
       {"--trace", "8"},
       "sortbench-heap_sort: cannot trace: no verdict of this program, which "
       "traces (looked for " +
           (alone.parent_path() / "verdict" / "sortbench-heap_sort").string()},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    const sbtest::RunResult result =
        sbtest::runIn(dir.path(), c.program, c.args);
    EXPECT_EQ(result.exitStatus, 1) << what;
    EXPECT_EQ(result.out, "") << what;
    const std::vector<std::string> lines = sbtest::splitLines(result.err);
    ASSERT_EQ(lines.size(), 1U) << what << result.err;
    EXPECT_TRUE(lines[0].starts_with(c.message)) << what << "\n" << lines[0];
  }
}

}  // namespace
