// sortbench-compare --json end to end: two comparisons of the same test
// programs read by Google Benchmark's compare.py, and the outputs that
// --json refuses or cannot write. Nothing here asserts on a measured time.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "json_value.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCompare = SORTBENCH_COMPARE;
const fs::path kCompared = SORTBENCH_COMPARED;
const std::string kHeapSort = SORTBENCH_HEAP_SORT_PROGRAM;
const std::string kShellSort = SORTBENCH_SHELL_SORT_PROGRAM;
// Debian's compare.py (libbenchmark-tools), run by Debian's Python, whose
// SciPy (python3-scipy) it imports.
const fs::path kBenchmarkCompare = "/usr/share/benchmark/compare.py";
const fs::path kPython = "/usr/bin/python3";

std::string program(const std::string& body) {
  return (kCompared / ("sortbench-" + body)).string();
}

class CompareJsonToolTest : public ::testing::Test,
                            protected sbtest::ToolFolders {
 protected:
  sbtest::RunResult compareTool(std::vector<std::string> args) const {
    return run(kCompare, std::move(args));
  }
};

// Two runs of the same two examples, compared by compare.py: it reads both
// files and prints a row for each benchmark of them, rounds and
// aggregates. The first file was a link to /dev/full, which the JSON file
// replaces as the CSV file would.
TEST_F(CompareJsonToolTest, TwoRunsAreComparedByGoogleBenchmarksCompare) {
  if (!fs::exists(kBenchmarkCompare) || !fs::exists(kPython)) {
    GTEST_SKIP() << kBenchmarkCompare
                 << " (Debian package libbenchmark-tools) or " << kPython
                 << " is missing";
  }
  fs::create_symlink("/dev/full", dir() / "a.json");
  for (const std::string file : {"a.json", "b.json"}) {
    const sbtest::RunResult run = compareTool(
        {kHeapSort, kShellSort, "--sizes", "8,64", "-r", "2", "--json", file});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir() / file)));
  }
  const sbtest::JsonValue json =
      sbtest::parseJson(sbtest::readFile(dir() / "a.json"));
  std::set<std::string> names;
  for (const sbtest::JsonValue& entry : json["benchmarks"].array()) {
    names.insert(entry["name"].string());
  }
  std::set<std::string> expected;
  for (const std::string label :
       {"sortbench-heap_sort", "sortbench-shell_sort"}) {
    for (const std::string N : {"8", "64"}) {
      for (const std::string end : {"", "_median", "_ci_low", "_ci_high"}) {
        expected.insert(label + "/random/" + N + end);
      }
    }
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(json["context"]["executable"].string(), "sortbench-compare");

  const sbtest::RunResult compared =
      sbtest::runIn(dir(), kPython,
                    {kBenchmarkCompare.string(), "--no-color", "benchmarks",
                     "a.json", "b.json"});
  ASSERT_EQ(compared.exitStatus, 0) << compared.out << compared.err;
  const std::vector<std::string> lines = sbtest::splitLines(compared.out);
  for (const std::string& name : expected) {
    // Two rounds: a row for each, and one for each aggregate.
    const auto rows = std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string& line) { return line.starts_with(name + " "); });
    EXPECT_EQ(rows,
              name.find('_', name.rfind('/')) == std::string::npos ? 2 : 1)
        << name << "\n"
        << compared.out;
  }
}

// A --json that cannot be written is refused before the runs where that is
// known (status 2), and otherwise after them, with the system's reason
// (status 1), the report written all the same.
TEST_F(CompareJsonToolTest, RefusesOrFailsOutputsItCannotWrite) {
  const std::string counted = program("counted_only");
  const std::string usage =
      "Usage: sortbench-compare PROGRAM... [OPTION]...\nTry "
      "'sortbench-compare --help'\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;  // the whole of standard error, or its start
  };
  const std::string unwritable = "/proc/sortbench-compare-test.json";
  const std::vector<Case> cases{
      {{counted, "--json", "."}, 2, "sortbench-compare: . is a folder\n"},
      {{counted, "--json", "/dev/full"},
       2,
       "sortbench-compare: /dev/full is not a regular file\n"},
      {{counted, "--json", "no/such/out.json"},
       2,
       "sortbench-compare: no/such/out.json cannot be written: its folder "
       "no/such does not exist\n"},
      {{counted, "--json", counted},
       2,
       "sortbench-compare: the JSON file " + counted +
           " would overwrite the program " + counted + "\n"},
      {{counted, "--json", "out.x", "--csv", "./out.x"},
       2,
       "sortbench-compare: --json and --csv name the same file\n" + usage},
      {{counted, "--json", "out.x", "-o", "out.x"},
       2,
       "sortbench-compare: --json and -o name the same file\n" + usage},
      {{kHeapSort, "--sizes", "8", "-r", "1", "--json", unwritable},
       1,
       "sortbench-compare: no JSON written: cannot write " + unwritable + ": "},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = compareTool(c.args);
    EXPECT_EQ(result.exitStatus, c.status) << c.error;
    if (c.status == 2) {
      EXPECT_EQ(result.err, c.error);
      EXPECT_EQ(result.out, "");
    } else {
      EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
      EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
      EXPECT_TRUE(result.out.starts_with("# sortbench-compare")) << result.out;
    }
  }
  EXPECT_FALSE(fs::exists(dir() / "out.x"));
  EXPECT_FALSE(fs::exists(unwritable));
}

}  // namespace
