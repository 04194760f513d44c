// A sort body that ends the program with exit(0) at N = 4096: the run says
// so on standard error and fails, and everything written before is whole.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(EndedBodyTest, SaysTheBodyEndedTheProgram) {
  const sbtest::TempDir dir;
  const sbtest::RunResult result = sbtest::runIn(dir.path(), SORTBENCH_PROGRAM);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "sortbench_exits_at_4096: the sort body ended the program while "
            "sorting N = 4096\n");
  EXPECT_EQ(result.out.find("DONE"), std::string::npos);
  // The whole rows of the sizes up to 2048, and the blocks of those sizes.
  EXPECT_EQ(
      sbtest::splitLines(sbtest::readFile(dir.path() / "data.csv")).size(),
      1u + 7 * 11);
  EXPECT_NE(result.out.find("For value N = 2048\n"), std::string::npos);
  EXPECT_EQ(result.out.find("For value N = 4096"), std::string::npos);
}

}  // namespace
