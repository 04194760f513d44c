// The datasheet of bodies whose kind is known from the textbooks: each
// verdict program is run (on the work clock, so that no size depends on
// the machine's speed) and the fields of its datasheet are held to what
// the body is. A field's expectation is the start of its value, or a part
// of it where the rest depends on the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"
#include "verdict_lines.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// The stack is not measured under AddressSanitizer; the heap is.
constexpr bool kStackMeasured = false;
#else
constexpr bool kStackMeasured = true;
#endif

struct Expect {
  std::string field;
  std::string text;
  bool start = true;   // the value starts with text, else holds it
  bool stack = false;  // an expectation on the stack's measure
};

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::vector<Expect> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DatasheetTest : public ::testing::TestWithParam<Case> {};

TEST_P(DatasheetTest, SaysWhatKindOfSortTheBodyIs) {
  const Case& c = GetParam();
  const sbtest::TempDir dir;
  sbtest::RunOptions options;
  options.program = c.program;
  options.args = c.args;
  options.args.insert(options.args.end(), {"--seed", "1"});
  options.workDir = dir.path();
  options.environment.push_back("SORTBENCH_VERDICT_WORK_CLOCK=1e-12");
  const sbtest::RunResult result = sbtest::runProgram(options);
  ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
  const std::vector<protocol::DatasheetField> fields =
      protocol::readDatasheet(result.out);
  // Every field, once, in order.
  ASSERT_EQ(fields.size(), protocol::kDatasheetFields.size()) << result.out;
  for (size_t k = 0; k < fields.size(); ++k) {
    EXPECT_EQ(fields[k].field, protocol::kDatasheetFields[k]);
  }
  for (const Expect& e : c.expected) {
    if (e.stack && !kStackMeasured) continue;
    const auto field =
        std::find_if(fields.begin(), fields.end(),
                     [&](const auto& f) { return f.field == e.field; });
    ASSERT_NE(field, fields.end()) << e.field;
    if (e.start) {
      EXPECT_TRUE(field->value.starts_with(e.text))
          << e.field << ": " << field->value << "\nwanted: " << e.text;
    } else {
      EXPECT_NE(field->value.find(e.text), std::string::npos)
          << e.field << ": " << field->value << "\nwanted: " << e.text;
    }
  }
}

// The quadratic bodies and those that allocate are checked to N = 4096:
// enough sizes for every class, in moments.
const std::vector<std::string> kSmall{"--max-n", "4096"};

INSTANTIATE_TEST_SUITE_P(
    Bodies, DatasheetTest,
    ::testing::Values(
        Case{"InsertionSortIsStableAdaptiveAndInPlace",
             SORTBENCH_VERDICT_insertion_sort,
             kSmall,
             {{"stable", "yes (equal values kept their order in "},
              {"extra memory", "heap none; stack constant (", true, true},
              {"in place", "yes", true, true},
              {"adaptive", "sorted 0.00×, reversed 2.", true},
              {"worst input found", ", compares ~ N^2 (", false}}},
        // [1, 1, 0]: the 0 is exchanged with the first 1, which lands
        // after the second.
        Case{"SelectionSortIsNotStable",
             SORTBENCH_VERDICT_selection_sort,
             kSmall,
             {{"stable", "no (N = 3: [1, 1, 0] → positions 0 and 1 swapped; "},
              {"stable", " --case \"values 1, 1, 0\")", false},
              {"extra memory", "heap none; "},
              {"worst input found", ", compares ~ N^2", false}}},
        Case{"HeapSortIsNotStableAndInPlace",
             SORTBENCH_VERDICT_heap_sort,
             {},
             {{"stable", "no (N = 2: [0, 0] → positions 0 and 1 swapped; "},
              {"extra memory", "heap none; stack constant (", true, true},
              {"in place", "yes", true, true},
              {"worst input found", ", compares ~ N log N", false}}},
        // Its buffer holds N - N/2 values: 2048 of 4 bytes at N = 4096.
        Case{"MergeSortWithHalfABuffer",
             SORTBENCH_VERDICT_merge_half_buffer,
             kSmall,
             {{"stable", "yes ("},
              {"extra memory", "heap ~ N (8.0 KiB at N = 2^12); "},
              {"extra memory", "; stack ~ log N (", false, true},
              {"in place", "no (its heap grows faster than log N)"}}},
        // A buffer per call, freed before the call returns: the largest
        // alive at once is the whole array's, at the last merge.
        Case{"MergeSortAllocatingPerCall",
             SORTBENCH_VERDICT_merge_per_call,
             kSmall,
             {{"stable", "yes ("},
              {"extra memory", "heap ~ N (16.0 KiB at N = 2^12); "},
              {"in place", "no (its heap grows faster than log N)"}}},
        Case{"RecursiveQuickSortGoesNDeepOnSorted",
             SORTBENCH_VERDICT_quick_recursive,
             kSmall,
             {{"stable", "no (N = 2: "},
              {"extra memory", "heap none; "},
              {"extra memory at most", "heap none; stack ~ N (", true, true},
              {"in place", "no (its stack grows faster than log N on ", true,
               true},
              {"worst input found", ", compares ~ N^2", false}}},
        Case{"HeapSortHoldingLogNValues",
             SORTBENCH_VERDICT_allocates_log_n,
             kSmall,
             {{"extra memory", "heap ~ log N (52 B at N = 2^12); "},
              {"in place", "yes", true, true}}},
        Case{"PlainBufferWritesAreNotFollowed",
             SORTBENCH_VERDICT_plain_buffer_merge,
             kSmall,
             {{"stable",
               "not known (at N = 2, [0, 0], a value reached the "
               "array through a place that no counted move wrote"},
              {"extra memory", "heap ~ N ("}}},
        Case{"ReferenceSortIsNotFollowed",
             SORTBENCH_VERDICT_std_sort,
             kSmall,
             {{"stable", "not known (a reference sort: "},
              {"adaptive", "moves: not counted (a reference sort)", false}}},
        Case{"StableReferenceSortIsNotFollowedEither",
             SORTBENCH_VERDICT_reference_stable,
             kSmall,
             {{"stable", "not known (a reference sort: "}}}),
    [](const ::testing::TestParamInfo<Case>& row) {
      return std::string(row.param.name);
    });

}  // namespace
