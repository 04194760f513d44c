// The local run of a roster's tasks: -j N of them at once, each as a
// child `sortbench-roster --task FOLDER`, with a line of progress on
// standard error as each ends; and the rows read back from the task
// folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "plan.h"
#include "tally.h"

namespace roster {

// Whether a row of outcome counts among the failed of the progress line:
// it compiled and did not pass.
bool countsAsFailed(Outcome outcome);

// "1 submission", "30 submissions".
std::string submissionCount(size_t count);

// "12 of 30 judged, 2 failed, 1 does not compile": the progress of a
// roster of total submissions, judged of them done, of which failed
// compiled and did not pass and broken do not compile.
std::string progressLine(size_t judged, size_t total, size_t failed,
                         size_t broken);

// The row of the task in folder, from its result file and what its task
// left beside it, its verdict's time limit timeLimit; a row that says so
// when the result cannot be read.
Row taskRow(const PlannedTask& task, double timeLimit);

// Runs the tasks of plan that were not kept, at most options.jobs at once,
// saying the progress on standard error; program is this roster's own
// program, which runs each task. Returns false when interrupted (every
// task then ended).
bool runTasks(const Options& options, const Plan& plan,
              const std::string& program);

// The same as one Slurm job array (submitted, or with options.resume the
// job an earlier run kept in the cache), gathered as its tasks end; a task
// that Slurm ended without a result gets one that says how. Returns false
// when interrupted (the job goes on, and --resume gathers it). Throws
// std::runtime_error where Slurm cannot be asked.
bool runTasksOnSlurm(const Options& options, const Plan& plan,
                     const std::string& program);

}  // namespace roster
