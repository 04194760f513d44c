// A roster's tasks as one Slurm job array: submitted with sbatch, task i
// running the roster's command on task folder i, and gathered as they end,
// from squeue, the tasks' result files, and what Slurm says of a task that
// left none. The work folder (shared with the cluster's nodes) keeps the
// array's script, its list of task folders and the job's id, so that a
// later run can gather a job that an earlier one submitted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace roster {

struct SlurmRequest {
  std::vector<std::filesystem::path> tasks;  // task folders, not empty
  std::vector<std::string> command;          // run with a task folder appended
  // Words passed to sbatch after the array's own options (partition, time,
  // account, ...): split on blanks, never read by a shell.
  std::string args;
  std::filesystem::path work;  // the work folder (shared with the nodes)
  double pollSeconds = 5;      // how often gatherArray() asks squeue
  // How long a task that Slurm says completed, without a result, is given
  // for its result file to show, which a shared file system may show late.
  double resultGraceSeconds = 30;
};

// Writes the array's script (the task folders in it) and the task list
// into request.work, forgets the job kept there, submits the script as one
// job array (sbatch --array=0-<n-1>) and keeps the new job's id there.
// Returns the id; throws std::runtime_error saying why it could not (sbatch
// missing, its own message).
std::string submitArray(const SlurmRequest& request);

// The id of the job that the last submitArray() into work submitted (what
// --resume gathers), or "" when there is none; throws when the file that
// keeps it holds something else.
std::string keptJob(const std::filesystem::path& work);

// How one task of the array ended: ended is "" when its result file is
// there, else Slurm's word for its end (TIMEOUT, NODE_FAIL, CANCELLED,
// OUT_OF_MEMORY, FAILED, COMPLETED, ...), or kUnknownEnd when Slurm no
// longer knows the task.
struct SlurmEnd {
  size_t task = 0;  // its index in request.tasks (not in the job's array)
  std::string ended;
};

// The word of a task that left no result and that Slurm no longer knows.
inline constexpr std::string_view kUnknownEnd = "UNKNOWN";

// Waits for every task of request.tasks and calls ended() once for each
// as it leaves job's queue, those already ended first. The tasks may be
// any of those that job ran (its task list says which, by folder), in any
// order, and others that were done before it (their result file there);
// any other task throws. A task is gone when squeue no longer lists it;
// its end is then its result file, or else sacct's word where accounting
// works, or scontrol's while the controller still keeps the task, or
// kUnknownEnd. Throws std::runtime_error when Slurm cannot be asked (for
// long) or on an interrupt (tools::interrupted()), the job then going on.
void gatherArray(const std::string& job, const SlurmRequest& request,
                 const std::function<void(const SlurmEnd&)>& ended);

// Why a task that Slurm ended left no result, as the row says after its
// "ended: ": "Slurm: TIMEOUT (time limit of the task)"; "" for ended "".
std::string slurmEndReason(std::string_view ended);

}  // namespace roster
