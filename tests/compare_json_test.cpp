// The JSON file of sortbench-compare on results made by hand: Google
// Benchmark's context and entries, their names, times and counters, the
// sizes without a time left out, and strings escaped into valid JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis.h"
#include "json.h"
#include "json_value.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using sbtest::JsonValue;

// Fixed values, which the tests below expect back literally, so a change here needs the same
// change there. The two build types differ on purpose of the check: each goes to its own key, and
// a mix-up of the two would show.
compare::JsonContext handContext() {
  compare::JsonContext context;
  context.date = "2024-05-01T12:30:00+02:00";
  context.hostName = "bench-host";
  context.executable = "sortbench-compare";
  context.numCpus = 16;
  context.mhzPerCpu = 2596;
  context.cpuScalingEnabled = false;
  context.caches = {{"Data", 1, 32768, 2}, {"Unified", 3, 33554432, 16}};
  context.loadAverage = {0.5, 1.25, 2};
  context.libraryBuildType = "release";
  context.buildType = "RelWithDebInfo";
  context.version = "9.9.9";
  return context;
}

// Two programs on one input at three sizes: the first timed in three
// rounds at 8 and 64 and never at 512; the second timed at 8 in two
// rounds of three (the middle one did not reach it), wrong at 64, and
// counted under callgrind.
std::vector<compare::InputResults> handResults() {
  // The sizes stand at indexes 0, 1 and 2 of each program's results, in the order given here.
  compare::InputResults input;
  input.input = "random";
  input.sizes = {8, 64, 512};
  compare::Program heap;
  heap.label = "heap";
  heap.body = "examples/heap_sort.cpp";
  compare::Program odd;
  odd.label = "odd \"one\"";
  // A backslash, a control character and a byte that is not valid UTF-8. The first two must
  // survive being written and read back; the \xff comes back as U+FFFD, the three bytes ef bf bd.
  odd.body = std::string("my\\sorts/\x01t\xff.cpp");
  compare::ProgramResult first = compare::resultAt(heap, input.sizes);
  first.sizes[0].counts = compare::SizeResult::Counts{20, 10, 30};
  // The round medians are 200, 300 and 300 ns: the middle one of three samples, the mean of 200
  // and 400, and the mean of the two middle ones of four. The rounds differ in length so that
  // their iterations differ too.
  first.sizes[0].rounds = {std::vector<double>{1e-7, 2e-7, 3e-7},
                           std::vector<double>{2e-7, 4e-7},
                           std::vector<double>{3e-7, 3e-7, 3e-7, 5e-7}};
  first.sizes[1].counts = compare::SizeResult::Counts{300, 100, 400};
  // Medians of 1500, 2000 and 2000 ns. The last round has its larger sample first, so the samples
  // need not come in order.
  first.sizes[1].rounds = {std::vector<double>{1e-6, 2e-6},
                           std::vector<double>{2e-6, 2e-6},
                           std::vector<double>{3e-6, 1e-6}};
  // Counts without any rounds: they must not be enough to produce an entry at 512.
  first.sizes[2].counts = compare::SizeResult::Counts{9000, 3000, 12000};
  compare::ProgramResult second = compare::resultAt(odd, input.sizes);
  // The empty middle round gives no entry and no gap in the numbering: the two measured rounds get
  // repetition indexes 0 and 1, and repetitions is 2. Both have a median of 500 ns.
  second.sizes[0].rounds = {std::vector<double>{4e-7, 6e-7}, std::nullopt,
                            std::vector<double>{5e-7, 5e-7}};
  second.sizes[0].instructions = 123.5;
  // The five figures after the 8 come back as instructions, branches, mispredicted, D1 misses and
  // LL misses per element. Each is an exact binary fraction, so the test can compare with
  // EXPECT_EQ, and the last is negative to show that the sign is kept.
  second.sizes[0].explained =
      protocol::Explained{8, 15.4375, 3.5, 0.75, 0.0625, -0.125};
  // Set on this program alone, yet expected in the context of the report, which is shared by both
  // programs.
  second.simulatedCaches = "D1 48 KiB (64 B lines, 12-way)";
  second.sizes[1].wrong = "not in order";
  input.results = {first, second};
  return {input};
}

// Reads a text back, turning a parse error into a test failure that shows the text. GoogleTest's
// ASSERT macros need a function returning void, so this records the failure and returns an empty
// value for the caller's own checks to meet.
JsonValue parsed(const std::string& text) {
  try {
    return sbtest::parseJson(text);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << text;
    return JsonValue{};
  }
}

TEST(CompareJsonTest, EscapesStringsIntoValidJson) {
  struct Case {
    std::string text;
    std::string json;
  };
  const std::vector<Case> cases{
      {"plain", "\"plain\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0here", 8), "\"nul\\u0000here\""},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80\""},
      {"bad\xff", "\"bad\\ufffd\""},
      {"cut\xc3", "\"cut\\ufffd\""},
      {"overlong\xc0\xaf", "\"overlong\\ufffd\\ufffd\""},
      {"surrogate\xed\xa0\x80", "\"surrogate\\ufffd\\ufffd\\ufffd\""},
      {"beyond\xf4\x90\x80\x80", "\"beyond\\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases) {
    const std::string json = compare::jsonString(c.text);
    EXPECT_EQ(json, c.json) << c.text;
    EXPECT_TRUE(parsed(json).isString()) << json;
  }
}

TEST(CompareJsonTest, WritesGoogleBenchmarksContextAndEntries) {
  const std::vector<compare::InputResults> inputs = handResults();
  const std::string text =
      compare::jsonReport(compare::analyseInputs(inputs), handContext());
  const JsonValue json = parsed(text);
  // The keys are compared in order, so the context must come before the benchmarks.
  ASSERT_EQ(json.keys(), (std::vector<std::string>{"context", "benchmarks"}));

  const JsonValue& context = json["context"];
  EXPECT_EQ(context["date"].string(), "2024-05-01T12:30:00+02:00");
  EXPECT_EQ(context["host_name"].string(), "bench-host");
  EXPECT_EQ(context["executable"].string(), "sortbench-compare");
  EXPECT_EQ(context["num_cpus"].number(), 16);
  EXPECT_EQ(context["mhz_per_cpu"].number(), 2596);
  // std::get throws when the value is of another type, so a quoted "false" would fail here as
  // well.
  EXPECT_EQ(std::get<bool>(context["cpu_scaling_enabled"].value), false);
  ASSERT_EQ(context["caches"].array().size(), 2u);
  const JsonValue& l3 = context["caches"].array()[1];
  EXPECT_EQ(l3.keys(),
            (std::vector<std::string>{"type", "level", "size", "num_sharing"}));
  EXPECT_EQ(l3["type"].string(), "Unified");
  EXPECT_EQ(l3["level"].number(), 3);
  EXPECT_EQ(l3["size"].number(), 33554432);
  EXPECT_EQ(l3["num_sharing"].number(), 16);
  ASSERT_EQ(context["load_avg"].array().size(), 3u);
  EXPECT_EQ(context["load_avg"].array()[1].number(), 1.25);
  EXPECT_EQ(context["library_build_type"].string(), "release");
  EXPECT_EQ(context["sortbench_build_type"].string(), "RelWithDebInfo");
  EXPECT_EQ(context["sortbench_version"].string(), "9.9.9");
  EXPECT_EQ(context["sortbench_inputs"].string(), "random");
  EXPECT_EQ(context["sortbench_simulated_caches"].string(),
            "D1 48 KiB (64 B lines, 12-way)");
  // There is one such key per program, made from its label; the quotes in the second label must
  // therefore survive in a key as they do in a value.
  EXPECT_EQ(context["sortbench_body:heap"].string(), "examples/heap_sort.cpp");
  EXPECT_EQ(context["sortbench_body:odd \"one\""].string(),
            "my\\sorts/\x01t\xef\xbf\xbd.cpp");

  // Per timed size the rounds that measured it, then the aggregates; no
  // entry at 512 (never timed) nor for the wrong result at 64.
  const std::vector<std::string> names{"heap/random/8",
                                       "heap/random/8",
                                       "heap/random/8",
                                       "heap/random/8_median",
                                       "heap/random/8_ci_low",
                                       "heap/random/8_ci_high",
                                       "heap/random/64",
                                       "heap/random/64",
                                       "heap/random/64",
                                       "heap/random/64_median",
                                       "heap/random/64_ci_low",
                                       "heap/random/64_ci_high",
                                       "odd \"one\"/random/8",
                                       "odd \"one\"/random/8",
                                       "odd \"one\"/random/8_median",
                                       "odd \"one\"/random/8_ci_low",
                                       "odd \"one\"/random/8_ci_high"};
  const JsonValue::Array& entries = json["benchmarks"].array();
  // Stops here on a mismatch, since the loop below uses one index for both entries and names.
  ASSERT_EQ(entries.size(), names.size());
  // The expected medians and interval ends of the aggregates come from the same analysis as the
  // report's, so this test checks how they are written, not how they are computed. The round
  // medians are worked out by hand instead.
  const std::vector<compare::ProgramAnalysis> analysis =
      compare::analyse(inputs[0].results);
  // The round medians, in ns, of the iteration entries in order.
  const std::vector<double> roundNs{200, 300, 300, 1500, 2000, 2000, 500, 500};
  // Counts the iteration entries apart from the aggregates, as the index into roundNs; the check
  // after the loop makes sure that all eight were met.
  size_t iteration = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const JsonValue& entry = entries[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(entry["name"].string(), names[i]);
    const bool heap = names[i].starts_with("heap/");
    // The expected program and size are read from the name: "heap/random/64_median" gives the
    // first program and k = 1.
    const size_t k = names[i].find("/64") != std::string::npos ? 1 : 0;
    const compare::TimeSummary& time = *analysis[heap ? 0 : 1][k].time;
    const std::string& runName = entry["run_name"].string();
    EXPECT_EQ(entry["family_index"].number(), heap ? 0 : 1);
    // The place of the size within its program: 0 for 8 and 1 for 64.
    EXPECT_EQ(entry["per_family_instance_index"].number(),
              static_cast<double>(k));
    EXPECT_EQ(entry["repetitions"].number(), heap ? 3 : 2);
    EXPECT_EQ(entry["threads"].number(), 1);
    EXPECT_EQ(entry["time_unit"].string(), "ns");
    EXPECT_EQ(entry["cpu_time"].number(), entry["real_time"].number());
    if (entry["run_type"].string() == "iteration") {
      EXPECT_EQ(runName, names[i]);
      EXPECT_FALSE(entry.has("aggregate_name"));
      // The entries run in blocks of rounds followed by three aggregates, so rounds start at 0, 6
      // and 12. Entries 2 and 8 are the third rounds; the second program has no third entry,
      // because one of its rounds is empty.
      EXPECT_EQ(entry["repetition_index"].number(),
                i == 0 || i == 6 || i == 12   ? 0
                : i == 1 || i == 7 || i == 13 ? 1
                                              : 2);
      EXPECT_NEAR(entry["real_time"].number(), roundNs[iteration], 1e-9);
      ++iteration;
    } else {
      EXPECT_EQ(entry["run_type"].string(), "aggregate");
      const std::string& aggregate = entry["aggregate_name"].string();
      // An aggregate keeps the plain run name and adds its own to the entry's name:
      // "heap/random/8" and "ci_low" make "heap/random/8_ci_low".
      EXPECT_EQ(runName + "_" + aggregate, names[i]);
      EXPECT_FALSE(entry.has("repetition_index"));
      EXPECT_EQ(entry["aggregate_unit"].string(), "time");
      // For an aggregate this is the number of samples of all rounds together; for a single round
      // it is that round's own, as the two checks after the loop show with 3 and 2.
      EXPECT_EQ(entry["iterations"].number(), time.samples);
      const double seconds = aggregate == "median"   ? time.median
                             : aggregate == "ci_low" ? time.low
                                                     : time.high;
      EXPECT_DOUBLE_EQ(entry["real_time"].number(), seconds * 1e9);
    }
    // Counters are expected on every entry of a program, aggregates included, and are left out
    // entirely where the program has none: the first has no instructions, the second no compares.
    EXPECT_EQ(entry.has("compares"), heap);
    EXPECT_EQ(entry.has("instructions"), !heap);
    if (heap) {
      EXPECT_EQ(entry["compares"].number(), k == 0 ? 20 : 300);
      EXPECT_EQ(entry["swaps"].number(), k == 0 ? 10 : 100);
      EXPECT_EQ(entry["copies"].number(), k == 0 ? 30 : 400);
    } else {
      EXPECT_EQ(entry["instructions"].number(), 123.5);
      // What one element costs, each figure a counter of its own.
      EXPECT_EQ(entry["instructions_per_element"].number(), 15.4375);
      EXPECT_EQ(entry["branches_per_element"].number(), 3.5);
      EXPECT_EQ(entry["mispredicted_per_element"].number(), 0.75);
      EXPECT_EQ(entry["d1_misses_per_element"].number(), 0.0625);
      EXPECT_EQ(entry["ll_misses_per_element"].number(), -0.125);
    }
    EXPECT_EQ(entry.has("d1_misses_per_element"), !heap);
  }
  EXPECT_EQ(iteration, roundNs.size());
  EXPECT_EQ(entries[0]["iterations"].number(), 3);
  EXPECT_EQ(entries[1]["iterations"].number(), 2);

  // Python's own reader takes the file too, where there is one.
  const fs::path python = "/usr/bin/python3";
  if (fs::exists(python)) {
    sbtest::TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Python opens it by its relative name in the same folder.
    std::ofstream(dir.path() / "out.json") << text;
    const sbtest::RunResult read = sbtest::runIn(
        dir.path(), python,
        {"-c",
         "import json, sys; d = json.load(open('out.json', encoding='utf-8')); "
         "print(len(d['benchmarks']))"});
    EXPECT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(read.out, std::to_string(names.size()) + "\n");
  }
}

// What is not known is left out of the context, and nothing timed leaves
// an empty list of benchmarks.
TEST(CompareJsonTest, LeavesOutWhatIsNotKnown) {
  compare::JsonContext context = handContext();
  // Single values that are unknown lose their key, while the two lists below keep theirs and are
  // written as empty arrays.
  context.mhzPerCpu.reset();
  context.cpuScalingEnabled.reset();
  context.caches.clear();
  context.loadAverage.clear();
  std::vector<compare::InputResults> inputs = handResults();
  for (compare::ProgramResult& result : inputs[0].results) {
    // Just the rounds are removed; compares, instructions and the wrong result stay, which shows
    // that an entry depends on a time and not on the counters.
    for (compare::SizeResult& size : result.sizes) size.rounds.clear();
  }
  const JsonValue json =
      parsed(compare::jsonReport(compare::analyseInputs(inputs), context));
  EXPECT_FALSE(json["context"].has("mhz_per_cpu"));
  EXPECT_FALSE(json["context"].has("cpu_scaling_enabled"));
  EXPECT_TRUE(json["context"]["caches"].array().empty());
  EXPECT_TRUE(json["context"]["load_avg"].array().empty());
  EXPECT_TRUE(json["benchmarks"].array().empty());
}

// This machine's context: what the library writes, as far as it is known.
TEST(CompareJsonTest, ReadsThisMachinesContext) {
  // The values differ from machine to machine, so apart from the names and build type the checks
  // are of ranges and form.
  const compare::JsonContext context = compare::machineContext();
  EXPECT_EQ(context.executable, "sortbench-compare");
  EXPECT_GE(context.numCpus, 1);
  // 2024-05-01T12:30:00+02:00, or Z where the zone says so.
  EXPECT_TRUE(context.date.size() == 25 || context.date.ends_with("Z"))
      << context.date;
  // The T follows the ten characters of the date. With eight for the time and six for an offset
  // such as +02:00, that makes the 25 accepted above.
  EXPECT_EQ(context.date[10], 'T') << context.date;
  // The tool's build type, as this test's (the same build) has it.
#ifdef NDEBUG
  EXPECT_EQ(context.libraryBuildType, "release");
#else
  EXPECT_EQ(context.libraryBuildType, "debug");
#endif
  EXPECT_FALSE(context.buildType.empty());
  // The list may be empty where the caches are not known; the loop then checks nothing and the
  // test still passes.
  for (const compare::CacheInfo& cache : context.caches) {
    EXPECT_GE(cache.level, 1);
    EXPECT_GT(cache.size, 0);
    EXPECT_GE(cache.numSharing, 1);
  }
}

}  // namespace
