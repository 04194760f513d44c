#include "task.h"

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "build.h"
#include "files.h"
#include "key_lines.h"
#include "options.h"
#include "plan.h"
#include "process.h"
#include "result_file.h"
#include "task_file.h"
#include "tool.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

// The trace of a passed body at N = 32, for the page's player.
constexpr int kTraceSize = 32;
constexpr double kTraceTime = 60;
constexpr double kLeastMargin = 15;
// A submission's build may take this long at the least, whatever the
// verdict's limit: its compiles and links share a busy machine, and each
// of its processes has the processor-time limit besides.
constexpr double kLeastBuildTime = 300;
constexpr double kMarginShare = 0.25;

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

std::string secondsWords(double seconds) { return secondsText(seconds) + " s"; }

// The verdict's arguments of settings.
// The limits of the verdict's sandboxes, as its options say them.
std::vector<std::string> limitArguments(const TaskSettings& settings) {
  std::vector<std::string> args{
      "--memory-limit", std::to_string(settings.limits.memory >> 20) + "M"};
  if (settings.sandbox) {
    // Without the sandbox the verdict applies no process limit.
    args.insert(args.end(),
                {"--process-limit", std::to_string(settings.limits.processes)});
  } else {
    args.emplace_back("--no-sandbox");
  }
  args.insert(args.end(),
              {"--cpu-limit", std::to_string(settings.limits.cpuSeconds),
               "--file-size-limit",
               std::to_string(settings.limits.fileSize >> 20) + "M"});
  return args;
}

std::vector<std::string> verdictArguments(const TaskSettings& settings) {
  std::vector<std::string> args{"--time-limit",
                                secondsText(settings.timeLimit)};
  if (settings.maxN > 0) {
    args.insert(args.end(), {"--max-n", std::to_string(settings.maxN)});
  }
  if (!settings.seed.empty())
    args.insert(args.end(), {"--seed", settings.seed});
  const std::vector<std::string> limits = limitArguments(settings);
  args.insert(args.end(), limits.begin(), limits.end());
  return args;
}

void writeOrThrow(const fs::path& path, std::string_view content) {
  if (const std::string why = tools::replaceFile(path, content); !why.empty()) {
    throw std::runtime_error("cannot write '" + path.string() + "': " + why);
  }
}

// The task's work, up to its result.
TaskResult judge(const fs::path& folder, const TaskSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  TaskResult result;
  BuildRequest build;
  build.base = settings.base;
  build.submission = folder / kSubmissionFolder;
  build.body = settings.body;
  build.name = settings.name;
  build.folder = folder / kBuildFolder;
  build.limits = settings.limits;
  build.timeLimit = buildTime(settings.timeLimit);
  build.sandbox = settings.sandbox;
  const BuildResult built = buildSubmission(build);
  writeOrThrow(folder / kBuildLog, built.log);
  if (built.end != BuildResult::End::kBuilt) {
    result.end = TaskResult::End::kDoesNotCompile;
    result.errors = built.errors;
    if (built.end == BuildResult::End::kStopped) result.stopped = built.stopped;
    result.seconds = since(start);
    return result;
  }
  tools::ProcessRequest verdict;
  verdict.program = built.verdict.string();
  verdict.args = verdictArguments(settings);
  verdict.folder = folder;
  verdict.timeLimit = settings.timeLimit + verdictWatchdog(settings.timeLimit);
  const tools::ProcessOutcome judged = tools::runProcess(verdict);
  writeOrThrow(folder / kVerdictOutput, judged.output);
  writeOrThrow(folder / kVerdictErrors, judged.errors);
  result.seconds = since(start);
  using End = tools::ProcessOutcome::End;
  switch (judged.end) {
    case End::kExited:
      result.end = TaskResult::End::kJudged;
      result.verdictStatus = judged.status;
      break;
    case End::kTimeLimit:
      result.end = TaskResult::End::kStopped;
      result.stopped = "time limit (" + secondsWords(settings.timeLimit) + ")";
      break;
    case End::kInterrupted:
      throw std::runtime_error("interrupted");
    case End::kSignal:
      result.end = TaskResult::End::kEnded;
      result.ended = "the verdict was " +
                     ("killed by " + tools::signalName(judged.signal));
      break;
    case End::kTooMuchOutput:
      result.end = TaskResult::End::kEnded;
      result.ended =
          "the verdict wrote more than " + tools::sizeName(tools::kReadCap);
      break;
    case End::kNotStarted:
      result.end = TaskResult::End::kEnded;
      result.ended = "the verdict did not start: " + judged.error;
      break;
  }
  if (result.end == TaskResult::End::kJudged && judged.status == 0) {
    // Traced by the verdict, whose runner holds the body in its sandbox
    // under the same limits: the counted program (which links the body,
    // and whose --trace asks the verdict the same) runs nowhere outside
    // one.
    tools::ProcessRequest trace;
    trace.program = built.verdict.string();
    trace.args = {"--trace", std::to_string(kTraceSize), "--time-limit",
                  secondsText(kTraceTime)};
    const std::vector<std::string> limits = limitArguments(settings);
    trace.args.insert(trace.args.end(), limits.begin(), limits.end());
    trace.folder = folder;
    trace.timeLimit = kTraceTime + verdictWatchdog(kTraceTime);
    const tools::ProcessOutcome traced = tools::runProcess(trace);
    if (traced.end == End::kExited && traced.status == 0) {
      writeOrThrow(folder / kTraceFile, traced.output);
    }
  }
  return result;
}

}  // namespace

double buildTime(double timeLimit) {
  return std::max(kLeastBuildTime, timeLimit);
}

double verdictWatchdog(double timeLimit) {
  return std::max(kLeastMargin, kMarginShare * timeLimit);
}

double taskWatchdog(double timeLimit) {
  return buildTime(timeLimit) + timeLimit + verdictWatchdog(timeLimit) +
         kTraceTime + kLeastMargin;
}

void becomeTaskUser() {
  if (geteuid() != 0) return;
  const auto fail = [](const char* what) {
    throw std::runtime_error(
        std::string("cannot become user nobody (") + what +
        "): " + std::error_code(errno, std::generic_category()).message());
  };
  if (setgroups(0, nullptr) != 0) fail("setgroups");
  if (setresgid(kTaskGroup, kTaskGroup, kTaskGroup) != 0) fail("setresgid");
  if (setresuid(kTaskUser, kTaskUser, kTaskUser) != 0) fail("setresuid");
}

int runTask(const fs::path& folder) {
  try {
    becomeTaskUser();
    // A new user clears the signal that runProcess() set for the end of
    // the roster: set it again, so that the task (and with it what it
    // started) ends with the roster that started it.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) return tools::kStopped;
    std::string text;
    if (const std::string why = tools::readFile(folder / kTaskFile, text);
        !why.empty()) {
      throw std::runtime_error("'" + (folder / kTaskFile).string() +
                               "': " + why);
    }
    const auto settings = readTask(text);
    if (!settings) {
      throw std::runtime_error("'" + (folder / kTaskFile).string() +
                               "': " + settings.error());
    }
    // The task's own temporary files and home, in its folder alone.
    const fs::path temporary = fs::absolute(folder) / kTaskTemporary;
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    setenv("HOME", temporary.c_str(), 1);
    const TaskResult result = judge(fs::absolute(folder), *settings);
    writeOrThrow(folder / kResultFile, resultText(result));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << kTool << ": task " << folder.string() << ": " << error.what()
              << "\n";
    return tools::interrupted() ? tools::kStopped : tools::kFailed;
  }
}

}  // namespace roster
