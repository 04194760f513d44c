/*
 * Runs a built program in a fresh folder and checks its exit status, error output, data.csv and
 * console text against a sweep predicted in the test process.
 */
#include "variant_run.h"

#include <gtest/gtest.h>

namespace sbtest {

VariantRun runVariant(const std::filesystem::path& program) {
  const TempDir dir;
  RunOptions options;
  options.program = program;
  options.workDir = dir.path();
  VariantRun run;
  run.result = runProgram(options);
  // Must be read before dir is destroyed, which removes the folder.
  run.dataFile = readFile(dir.path() / "data.csv");
  run.predicted = predictSweep();
  return run;
}

void expectRunMatchesPrediction(const VariantRun& run) {
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.dataFile, expectedDataFile(run.predicted));
  EXPECT_TRUE(consoleMatches(run.result.out, expectedConsole(run.predicted)));
}

}  // namespace sbtest
