// The entries of the folder of kept runs: a run read back as it was kept,
// and every entry that is not whole, or not of its key, read as none; the
// key of a run changes with each file, argument and variable it depends on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cache.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

compare::KeptRun keptRun() {
  compare::KeptRun run;
  run.outcome.end = tools::ProcessOutcome::End::kExited;
  run.outcome.status = 1;
  run.outcome.output = "sortbench verdict\nFAILED\n";
  run.outcome.errors = std::string("a line\nwith \0 in it\n", 20);
  run.dataFile = "N,compares\n2,1\n";
  return run;
}

TEST(CompareCacheTest, ReadsBackWhatWasKeptAndNothingElse) {
  const compare::KeptRun run = keptRun();
  const std::string text = compare::keptRunText("k1", run);
  const auto back = compare::readKeptRunText("k1", text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->outcome.end, run.outcome.end);
  EXPECT_EQ(back->outcome.status, 1);
  EXPECT_EQ(back->outcome.output, run.outcome.output);
  EXPECT_EQ(back->outcome.errors, run.outcome.errors);
  EXPECT_EQ(back->dataFile, run.dataFile);
  compare::KeptRun noData = run;
  noData.dataFile.reset();
  const auto none =
      compare::readKeptRunText("k1", compare::keptRunText("k1", noData));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->dataFile);

  // Every text cut short, and every byte changed, is none.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(compare::readKeptRunText("k1", text.substr(0, cut))) << cut;
  }
  for (size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    EXPECT_FALSE(compare::readKeptRunText("k1", changed)) << at;
  }
  EXPECT_FALSE(compare::readKeptRunText("k2", text));
  EXPECT_FALSE(compare::readKeptRunText("k1", text + "more\n"));
}

TEST(CompareCacheTest, KeepsWholeEntriesInItsFolder) {
  const sbtest::TempDir dir;
  const std::string folder = (dir.path() / "a" / "b").string();
  EXPECT_FALSE(compare::readKeptRun(folder, "key"));
  compare::keepRun(folder, "key", keptRun());
  const auto back = compare::readKeptRun(folder, "key");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->outcome.output, keptRun().outcome.output);
  // Only the entry is left behind, no temporary file.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
      1);
  // A folder that cannot be made keeps nothing, and says nothing.
  std::ofstream(dir.path() / "file") << "x";
  compare::keepRun((dir.path() / "file").string(), "key", keptRun());
  EXPECT_FALSE(compare::readKeptRun((dir.path() / "file").string(), "key"));
  EXPECT_FALSE(compare::readKeptRun("", "key"));
}

TEST(CompareCacheTest, KeysChangeWithWhatTheRunDependsOn) {
  const sbtest::TempDir dir;
  const fs::path program = dir.path() / "program";
  const fs::path verdict = dir.path() / "verdict";
  std::ofstream(program) << "one";
  std::ofstream(verdict) << "two";
  const std::vector<std::string> files{program.string(), "", verdict.string()};
  const auto key = [&] { return compare::runKey("counted", files, {"-a"}); };
  const std::optional<std::string> first = key();
  ASSERT_TRUE(first);
  EXPECT_EQ(key(), first);
  struct Case {
    const char* what;
    std::function<std::optional<std::string>()> key;
  };
  const Case cases[] = {
      {"another kind",
       [&] { return compare::runKey("verdict", files, {"-a"}); }},
      {"another argument",
       [&] { return compare::runKey("counted", files, {"-b"}); }},
      {"arguments joined otherwise",
       [&] {
         return compare::runKey("counted", files, {"-", "a"});
       }},
      {"a changed program",
       [&] {
         std::ofstream(program) << "One";
         auto changed = key();
         std::ofstream(program) << "one";
         return changed;
       }},
      {"a runner beside the verdict",
       [&] {
         fs::create_directory(dir.path() / "runner");
         std::ofstream(dir.path() / "runner" / "run") << "x";
         auto changed = key();
         fs::remove_all(dir.path() / "runner");
         return changed;
       }},
      {"the verdict's work clock",
       [&] {
         setenv("SORTBENCH_VERDICT_WORK_CLOCK", "1e-9", 1);
         auto changed = key();
         unsetenv("SORTBENCH_VERDICT_WORK_CLOCK");
         return changed;
       }},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> other = c.key();
    ASSERT_TRUE(other) << c.what;
    EXPECT_NE(*other, *first) << c.what;
    EXPECT_EQ(key(), first) << c.what << ": restored";
  }
  // A file that cannot be read: no key, the run is not kept.
  EXPECT_FALSE(
      compare::runKey("counted", {(dir.path() / "none").string()}, {}));
}

}  // namespace
