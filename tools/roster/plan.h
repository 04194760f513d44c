// The plan of a roster: its work folder (the cache), the folder of the
// body-free build, and a task folder per submission, named by the hash of
// its files and of what else changes its result, so that a task done in
// an earlier run (its result file there) is kept, and only the changed
// submissions are built and judged again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "submissions.h"
#include "task_file.h"

namespace roster {

// The user that runs the tasks when the roster runs as root: nobody, under
// whom the process limit of a sandbox holds (root passes it).
inline constexpr unsigned kTaskUser = 65534;
inline constexpr unsigned kTaskGroup = 65534;

// The names in a task's folder.
inline constexpr const char* kTaskFile = "task";
inline constexpr const char* kResultFile = "result";
inline constexpr const char* kSubmissionFolder = "submission";
inline constexpr const char* kBuildFolder = "build";
inline constexpr const char* kBuildLog = "build.log";
inline constexpr const char* kVerdictOutput = "verdict.out";
inline constexpr const char* kVerdictErrors = "verdict.err";
inline constexpr const char* kTraceFile = "trace.json";
inline constexpr const char* kTaskTemporary = "tmp";

struct PlannedTask {
  Submission submission;
  std::string hash;              // 16 hexadecimal digits
  std::filesystem::path folder;  // <cache>/tasks/<name>-<hash>
  bool kept = false;             // its result is there from a run before
};

struct Plan {
  std::filesystem::path cache;  // absolute
  std::filesystem::path base;   // <cache>/base-<key>
  std::vector<PlannedTask> tasks;
};

// What besides a submission's files changes its result: sortbench's
// version and the roster program's own bytes, the compiler, the sanitizers, the
// sandbox, the limits and the verdict's options, one line each.
std::string resultSalt(const Options& options);

// The key of the body-free build: sortbench's version and the roster
// program's bytes, the compiler and the sanitizers, as 16 hexadecimal
// digits.
std::string baseKey(bool sanitize);

// The plan of the submissions under options: pure but for reading the
// submissions' files for their hashes, and the result files for kept
// (a task whose result file reads as a whole result). Throws
// std::runtime_error when a submission's file cannot be read.
Plan planRoster(const Options& options,
                const std::vector<Submission>& submissions);

// The task's file of task under options.
TaskSettings taskSpec(const Options& options, const Plan& plan,
                      const PlannedTask& task);

// The first folder from the root down to folder (which need not exist
// yet: the folders above it that do) that user nobody cannot pass through
// (no execute permission for others), or "" when it can pass them all.
std::filesystem::path closedToNobody(const std::filesystem::path& folder);

// Makes the task's folder afresh: a copy of the submission's files in
// submission/, its task file, and, when this process runs as root, all of
// it owned by the task user. Throws std::runtime_error saying why where it
// cannot.
void prepareTask(const Options& options, const Plan& plan,
                 const PlannedTask& task);

}  // namespace roster
