// One task of a roster, as `sortbench-roster --task FOLDER` runs it,
// locally and on a cluster alike: the submission in FOLDER built in its
// sandbox, its verdict run, its trace taken when it passed, and the result
// file written last.
#pragma once

#include <filesystem>

#include "sandbox_limits.h"

namespace roster {

// The wall time of a submission's build: the verdict's time limit, and
// at least 5 minutes.
double buildTime(double timeLimit);

// A task's verdict may run this long past its time limit before the
// task's watchdog stops it: room for the verdict's own end and for a busy
// machine, a quarter of the limit and at least 15 s.
double verdictWatchdog(double timeLimit);

// The time a whole task may take, its build's and its verdict's with their
// margins and its trace's: past it the roster stops the task itself.
double taskWatchdog(double timeLimit);

// As root, becomes the task user (nobody) for good: its groups, then its
// group, then its user. Throws std::runtime_error where it cannot. Does
// nothing for another user.
void becomeTaskUser();

// Runs the task in folder; returns the exit status (0 when it wrote its
// result, whatever the verdict said), having said why on standard error
// when it could not.
int runTask(const std::filesystem::path& folder);

}  // namespace roster
