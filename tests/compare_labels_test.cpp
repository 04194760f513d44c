// How sortbench-compare names the programs of a comparison in its tables
// and chart: by file name, by body where file names collide, and numbered
// where even that leaves two the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"

namespace {

struct Given {
  std::string path;
  std::string body;
};

struct Case {
  const char* name;
  std::vector<Given> programs;
  std::vector<std::string> labels;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompareLabelsTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareLabelsTest, NamesEachProgram) {
  const Case& c = GetParam();
  std::vector<compare::Program> programs;
  for (const Given& given : c.programs) {
    compare::Program program;
    program.path = given.path;
    program.body = given.body;
    programs.push_back(program);
  }
  compare::labelPrograms(programs);
  std::vector<std::string> labels;
  for (const compare::Program& program : programs) {
    labels.push_back(program.label);
  }
  EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CompareLabelsTest,
    ::testing::Values(
        Case{"FileNames",
             {{"build/sortbench-heap_sort", "examples/heap_sort.cpp"},
              {"build/sortbench-my_sort", "/home/me/my_sort.cpp"}},
             {"sortbench-heap_sort", "sortbench-my_sort"}},
        // Two builds' sortbench, each around a body of its own.
        Case{"SameFileNameOtherBodies",
             {{"build-a/sortbench", "/home/me/insertion.cpp"},
              {"build-b/sortbench", "/home/me/merge.cpp"},
              {"build/sortbench-heap_sort", "examples/heap_sort.cpp"}},
             {"insertion", "merge", "sortbench-heap_sort"}},
        Case{"SameFileNameBodiesOfOneStem",
             {{"build-a/sortbench", "/home/me/a/my_sort.cpp"},
              {"build-b/sortbench", "/home/me/b/my_sort.cpp"},
              {"build-c/sortbench", "/home/me/quick.cpp"}},
             {"/home/me/a/my_sort.cpp", "/home/me/b/my_sort.cpp", "quick"}},
        // The same program twice shows the noise floor.
        Case{"SameProgramTwice",
             {{"build/sortbench-heap_sort", "examples/heap_sort.cpp"},
              {"build/sortbench-heap_sort", "examples/heap_sort.cpp"}},
             {"sortbench-heap_sort", "sortbench-heap_sort (2)"}},
        Case{"SameBodyInTwoBuildsBesideAnother",
             {{"build-a/sortbench", "/home/me/merge.cpp"},
              {"build-b/sortbench", "/home/me/merge.cpp"},
              {"build-c/sortbench", "/home/me/quick.cpp"}},
             {"merge", "merge (2)", "quick"}},
        // A body's stem that is another program's file name: both say
        // more, so that other bodies never share a label.
        Case{"BodyStemIsAnotherFileName",
             {{"build-a/sortbench", "/home/me/sortbench-heap_sort.cpp"},
              {"build-b/sortbench", "/home/me/quick.cpp"},
              {"build/sortbench-heap_sort", "examples/heap_sort.cpp"}},
             {"/home/me/sortbench-heap_sort.cpp", "quick", "heap_sort"}},
        Case{"BodyStemsCollideAcrossFileNames",
             {{"b1/sortbench", "/a/my_sort.cpp"},
              {"b2/sortbench", "/b/quick.cpp"},
              {"v1/foo", "/c/my_sort.cpp"},
              {"v2/foo", "/d/other.cpp"}},
             {"/a/my_sort.cpp", "quick", "/c/my_sort.cpp", "other"}},
        // A number never makes a label that another program has.
        Case{"NumberedLabelIsAnotherFileName",
             {{"build/merge", "merge.cpp"},
              {"build/merge (2)", "other.cpp"},
              {"build/merge", "merge.cpp"}},
             {"merge", "merge (2)", "merge (3)"}}));

}  // namespace
