/*
 * Runs the tasks that need it, as local child processes or as one Slurm job array, and turns what
 * they leave in their folders into rows. Both ways first count kept tasks silently, then list the
 * others so that a position in the request finds its task again when it ends. A task that ended
 * without a result may get one written for it, and taskRow then reads the folder back, so the
 * progress line rests on the files on disk.
 */
#include "pool.h"

#include <iostream>

#include "files.h"
#include "key_lines.h"
#include "process.h"
#include "result_file.h"
#include "rows.h"
#include "slurm.h"
#include "task.h"
#include "tool.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

// A task's standard error is kept up to this much, for the reason it gives
// when it writes no result.
constexpr size_t kTaskErrorCap = size_t{64} << 10;

// A file that is missing or cannot be read gives empty text, so a task that stopped before writing
// its verdict or trace still gets a row.
std::string readOrEmpty(const fs::path& path) {
  std::string text;
  if (!tools::readFile(path, text).empty()) return "";
  return text;
}

// The first line of text, or "".
std::string firstLine(const std::string& text) {
  // Without a line break find returns npos, and substr then gives the whole text.
  return text.substr(0, text.find('\n'));
}

// Writes a result for a task that wrote none: the roster's words of how it
// ended.
void writeEndedResult(const PlannedTask& task, TaskResult::End end,
                      const std::string& words, double seconds) {
  TaskResult result;
  result.end = end;
  (end == TaskResult::End::kStopped ? result.stopped : result.ended) = words;
  result.seconds = seconds;
  const std::string why =
      tools::replaceFile(task.folder / kResultFile, resultText(result));
  // A failed write is reported and the run goes on, so one bad folder does not cost the other
  // tasks their rows.
  if (!why.empty()) {
    std::cerr << kTool << ": no result written for " << task.submission.name
              << ": " << why << "\n";
  }
}

// The progress of a run: the rows counted as their tasks end, each said
// on standard error with the counts so far.
struct Tallied {
  explicit Tallied(size_t all) : total(all) {}
  // Kept rows come here directly, without a progress line. A row that does not compile raises
  // judged and broken but not failed, so failed and broken do not overlap.
  void count(const Row& row) {
    ++judged;
    if (row.outcome == Outcome::kDoesNotCompile) ++broken;
    if (countsAsFailed(row.outcome)) ++failed;
  }
  void say(const Row& row) {
    count(row);
    std::cerr << kTool << ": " << progressLine(judged, total, failed, broken)
              << " (" << row.name << ": " << row.verdict << ")\n";
  }
  size_t total = 0;
  size_t judged = 0;
  size_t failed = 0;
  size_t broken = 0;
};

}  // namespace

// The test names the two outcomes that do not count, so an outcome added to the enum later counts
// as failed until it is listed here.
bool countsAsFailed(Outcome outcome) {
  return outcome != Outcome::kPassed && outcome != Outcome::kDoesNotCompile;
}

std::string submissionCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " submission" : " submissions");
}

// The last part is dropped when broken is 0. For 5, 5, 0 and 2 the line is "5 of 5 judged, 0
// failed, 2 do not compile".
std::string progressLine(size_t judged, size_t total, size_t failed,
                         size_t broken) {
  std::string line = std::to_string(judged) + " of " + std::to_string(total) +
                     " judged, " + std::to_string(failed) + " failed";
  if (broken > 0) {
    line += ", " + std::to_string(broken) + " do" + (broken == 1 ? "es" : "") +
            " not compile";
  }
  return line;
}

Row taskRow(const PlannedTask& task, double timeLimit) {
  const std::string text = readOrEmpty(task.folder / kResultFile);
  auto result = readResult(text);
  // An unreadable result is replaced by one made in memory that carries the reader's error, so
  // rowOf has a result to work from in either case. The file on disk is left as it is.
  if (!result) {
    TaskResult ended;
    ended.ended = "no result (" + result.error() + ")";
    result = ended;
  }
  Row row = rowOf(task.submission.name, *result,
                  readOrEmpty(task.folder / kVerdictOutput),
                  readOrEmpty(task.folder / kVerdictErrors),
                  readOrEmpty(task.folder / kTraceFile), timeLimit);
  row.fromCache = task.kept;
  return row;
}

bool runTasks(const Options& options, const Plan& plan,
              const std::string& program) {
  std::vector<const PlannedTask*> running;
  std::vector<tools::ProcessRequest> requests;
  Tallied tallied(plan.tasks.size());
  for (const PlannedTask& task : plan.tasks) {
    if (task.kept) {
      tallied.count(taskRow(task, options.timeLimit));
      continue;
    }
    tools::ProcessRequest request;
    request.program = program;
    request.args = {"--task", task.folder.string()};
    request.captureOutput = false;
    request.outputCap = kTaskErrorCap;
    request.timeLimit = taskWatchdog(options.timeLimit);
    // running and requests grow together, so the index that runProcesses reports fits both. The
    // pointers lead into plan.tasks, which must not change while the tasks run.
    running.push_back(&task);
    requests.push_back(std::move(request));
  }
  // With 30 submissions, 12 of them kept, this says "30 submissions, 12 kept, 18 to build and
  // judge".
  std::cerr << kTool << ": " << submissionCount(plan.tasks.size()) << ", "
            << tallied.judged << " kept, " << requests.size()
            << " to build and judge\n";
  bool stopped = false;
  tools::runProcesses(
      requests, options.jobs,
      [&](size_t index, const tools::ProcessOutcome& outcome) {
        const PlannedTask& task = *running[index];
        using End = tools::ProcessOutcome::End;
        // No result is written for an interrupted task and it is not counted, so the interruption
        // is not recorded as that task's own end.
        if (outcome.end == End::kInterrupted) {
          stopped = true;
          return;
        }
        // This is tested before the file's existence, so a task stopped by the watchdog is
        // recorded as stopped even if a result file is already there.
        if (outcome.end == End::kTimeLimit) {
          writeEndedResult(
              task, TaskResult::End::kStopped,
              "time limit (" + secondsText(options.timeLimit) + " s)",
              outcome.wallSeconds);
        } else if (!fs::exists(task.folder / kResultFile)) {
          const std::string why = firstLine(outcome.errors);
          writeEndedResult(
              task, TaskResult::End::kEnded,
              "the task wrote no result" + (why.empty() ? "" : ": " + why),
              outcome.wallSeconds);
        }
        tallied.say(taskRow(task, options.timeLimit));
      });
  return !stopped && !tools::interrupted();
}

bool runTasksOnSlurm(const Options& options, const Plan& plan,
                     const std::string& program) {
  SlurmRequest request;
  request.command = {program, "--task"};
  request.args = options.slurmArgs;
  request.work = plan.cache;
  std::vector<const PlannedTask*> gathered;
  Tallied tallied(plan.tasks.size());
  for (const PlannedTask& task : plan.tasks) {
    // With resume, kept tasks are gathered too: a task of the job that has already ended has its
    // result by now, and so is marked kept in this plan.
    if (task.kept && !options.resume) {
      tallied.count(taskRow(task, options.timeLimit));
      continue;
    }
    request.tasks.push_back(task.folder);
    // gathered follows the order of request.tasks, which is how end.task finds its task below.
    gathered.push_back(&task);
  }
  // When each task is kept there is nothing to submit, and Slurm is not asked at all.
  if (request.tasks.empty()) return true;
  std::string job;
  if (options.resume) {
    job = keptJob(plan.cache);
    if (job.empty()) {
      throw std::runtime_error("no Slurm job is kept in '" +
                               plan.cache.string() +
                               "' to resume: submit one with --slurm");
    }
    std::cerr << kTool << ": gathering the Slurm job " << job << ", "
              << submissionCount(plan.tasks.size()) << "\n";
  } else {
    job = submitArray(request);
    std::cerr << kTool << ": " << submissionCount(plan.tasks.size()) << ", "
              << tallied.judged << " kept, " << request.tasks.size()
              << " submitted as the Slurm job array " << job << "\n";
  }
  gatherArray(job, request, [&](const SlurmEnd& end) {
    const PlannedTask& task = *gathered[end.task];
    // An empty ended means there is no end to record for Slurm, and the row comes from what the
    // task itself left. Otherwise a result with Slurm's reason is written first, with 0 seconds
    // because no running time is passed on here.
    if (!end.ended.empty()) {
      writeEndedResult(task, TaskResult::End::kEnded, slurmEndReason(end.ended),
                       0);
    }
    tallied.say(taskRow(task, options.timeLimit));
  });
  return !tools::interrupted();
}

}  // namespace roster
