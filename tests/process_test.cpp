// Running another program as the tools do: its outcome, a cap on what it
// writes, and nothing it started left behind, however it ends.
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

tools::ProcessOutcome shell(const std::string& script, double timeLimit = 0,
                            size_t cap = tools::kReadCap) {
  tools::ProcessRequest request;
  request.program = tools::findProgram("sh");
  request.args = {"-c", script};
  request.timeLimit = timeLimit;
  request.outputCap = cap;
  return tools::runProcess(request);
}

// Whether the process pid is gone within half a minute (a killed process
// is reaped by whoever adopted it, later on a busy machine).
bool gone(pid_t pid) {
  for (int i = 0; i < 600; ++i) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ProcessTest, SaysHowTheProgramEnded) {
  using End = tools::ProcessOutcome::End;
  const tools::ProcessOutcome exited = shell("echo out; echo err >&2; exit 3");
  EXPECT_EQ(exited.end, End::kExited);
  EXPECT_EQ(exited.status, 3);
  EXPECT_EQ(exited.output, "out\n");
  EXPECT_EQ(exited.errors, "err\n");
  const tools::ProcessOutcome killed = shell("kill -SEGV $$");
  EXPECT_EQ(killed.end, End::kSignal);
  EXPECT_EQ(tools::signalName(killed.signal), "SIGSEGV (Segmentation fault)");
  tools::ProcessRequest missing;
  missing.program = "/nonexistent/program";
  const tools::ProcessOutcome notStarted = tools::runProcess(missing);
  EXPECT_EQ(notStarted.end, End::kNotStarted);
  EXPECT_EQ(notStarted.error, "No such file or directory");
}

// The time limit, and the program's own end, end everything it started:
// the background sleep's pid is the first line it writes, well within the
// limit even on a busy machine.
TEST(ProcessTest, LeavesNothingTheProgramStartedBehind) {
  const tools::ProcessOutcome limited =
      shell("sleep 60 & echo $!; sleep 60", 2.0);
  EXPECT_EQ(limited.end, tools::ProcessOutcome::End::kTimeLimit);
  ASSERT_FALSE(limited.output.empty());
  EXPECT_TRUE(gone(std::stoi(limited.output)));

  const tools::ProcessOutcome ended = shell("sleep 60 & echo $!");
  EXPECT_EQ(ended.end, tools::ProcessOutcome::End::kExited);
  ASSERT_FALSE(ended.output.empty());
  EXPECT_TRUE(gone(std::stoi(ended.output)));
}

// A program that writes without end is stopped at the cap, and only the
// cap's worth is kept.
TEST(ProcessTest, StopsAProgramThatWritesTooMuch) {
  constexpr size_t kCap = size_t{1} << 20;
  const tools::ProcessOutcome endless = shell("yes", 0, kCap);
  EXPECT_EQ(endless.end, tools::ProcessOutcome::End::kTooMuchOutput);
  EXPECT_EQ(endless.output.size(), kCap);
  const tools::ProcessOutcome enough =
      shell("head -c 1048576 /dev/zero", 0, kCap);
  EXPECT_EQ(enough.end, tools::ProcessOutcome::End::kExited);
  EXPECT_EQ(enough.output.size(), kCap);
}

}  // namespace
