// One run of a test's variant of the program, beside what the test predicts
// for it by running the same sort body itself on the same data.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "sweep_oracle.h"

namespace sbtest {

struct VariantRun {
  RunResult result;
  std::string dataFile;  // the data.csv it wrote
  std::vector<PassOutcome> predicted;
};

// Runs program in a fresh folder and predicts its sweep with the linked
// kernel, which must be compiled with the same sort body.
VariantRun runVariant(const std::filesystem::path& program);

// Checks that the run ended normally and that its console report and
// data.csv hold exactly the counts, listings and messages predicted.
void expectRunMatchesPrediction(const VariantRun& run);

#ifdef SORTBENCH_PROGRAM
// Fixture for the tests of one variant: its suite runs the program named by
// SORTBENCH_PROGRAM once, and every test reads that run.
class VariantTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new VariantRun(runVariant(SORTBENCH_PROGRAM));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const VariantRun& run() { return *run_; }

 private:
  inline static VariantRun* run_ = nullptr;
};
#endif

}  // namespace sbtest
