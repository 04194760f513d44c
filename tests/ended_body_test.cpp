// A sort body that ends the program at N = 4096, by exit(0), by a crash or
// by a stack that runs out: the run says so in one line on standard error
// and fails with status 1, and everything written before is whole.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(EndedBodyTest, SaysHowTheBodyEndedTheProgram) {
  struct Row {
    const char* end;  // SORTBENCH_TEST_END
    std::string err;
  };
  const std::string name = "sortbench_ends_at_4096: ";
  const std::vector<Row> rows{
      {"exit", name + "the sort body ended the program while sorting N = 4096"},
      {"abort", name + "the sort body crashed at N = 4096 (SIGABRT)"},
      {"wild", name + "the sort body crashed at N = 4096 (SIGSEGV)"},
      {"stack", name + "the sort body crashed at N = 4096 (SIGSEGV)"},
  };
  for (const Row& row : rows) {
    const sbtest::TempDir dir;
    sbtest::RunOptions options;
    options.program = SORTBENCH_PROGRAM;
    options.workDir = dir.path();
    options.environment.push_back(std::string("SORTBENCH_TEST_END=") + row.end);
    const sbtest::RunResult result = sbtest::runProgram(options);
    EXPECT_EQ(result.exitStatus, 1) << row.end;
    EXPECT_EQ(result.signal, 0) << row.end;
    EXPECT_EQ(result.err, row.err + "\n") << row.end;
    EXPECT_EQ(result.out.find("DONE"), std::string::npos) << row.end;
    // The whole rows of the sizes up to 2048, and the blocks of those
    // sizes.
    const std::string data = sbtest::readFile(dir.path() / "data.csv");
    EXPECT_EQ(sbtest::splitLines(data).size(), 1u + 7 * 11) << row.end;
    EXPECT_TRUE(
        data.ends_with("\n2048, (CUBIC)________________________, 8589934592\n"))
        << row.end << data;
    EXPECT_NE(result.out.find("For value N = 2048\n"), std::string::npos)
        << row.end;
    EXPECT_EQ(result.out.find("For value N = 4096"), std::string::npos)
        << row.end;
  }
}

// A crash after the sort returned, from what the body left behind, names
// the last size it sorted; the run before it is whole.
TEST(EndedBodyTest, SaysACrashAfterTheSort) {
  const sbtest::TempDir dir;
  sbtest::RunOptions options;
  options.program = SORTBENCH_PROGRAM;
  options.workDir = dir.path();
  options.environment.push_back("SORTBENCH_TEST_END=later");
  const sbtest::RunResult result = sbtest::runProgram(options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err,
            "sortbench_ends_at_4096: the program crashed after the sort body "
            "sorted N = 1048576 (SIGSEGV)\n");
  EXPECT_TRUE(result.out.ends_with("DONE\n"));
  EXPECT_EQ(
      sbtest::splitLines(sbtest::readFile(dir.path() / "data.csv")).size(),
      1u + 7 * 20);
}

}  // namespace
