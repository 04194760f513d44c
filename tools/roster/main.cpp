// sortbench-roster: grades a roster of sort bodies, each built and judged
// in a sandbox of its own, several at once, and shows one row per
// submission.
//
//   sortbench-roster SUBMISSION... [-j N] [--no-sanitize] [--cache DIR]
//                    [--time-limit SECONDS] [--memory-limit SIZE]
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>

#include "build.h"
#include "key_lines.h"
#include "options.h"
#include "plan.h"
#include "pool.h"
#include "process.h"
#include "render.h"
#include "sandbox_limits.h"
#include "sandbox_probe.h"
#include "submissions.h"
#include "tally.h"
#include "task.h"
#include "timing.h"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

using roster::kTool;

// The counted program that a task built for its submission.
fs::path builtProgram(const roster::PlannedTask& task) {
  return task.folder / roster::kBuildFolder /
         ("sortbench-" + task.submission.name);
}

// Writes text into the file path; false, said on standard error, where it
// cannot.
bool writeOutput(const std::string& path, const std::string& text) {
  const std::string why = tools::replaceFile(path, text);
  if (why.empty()) return true;
  std::cerr << kTool << ": cannot write '" << path << "': " << why << "\n";
  return false;
}

// The counted program that --time names: one built by a task of its own
// (run here, before the others are gathered) for a body, or the program as
// it is given.
std::optional<fs::path> referenceProgram(const roster::Options& options,
                                         const std::string& self) {
  // The extension alone decides: anything but .cpp is taken as a built program. Its path is made
  // absolute so that it holds whatever folder it is later started from.
  if (fs::path(options.reference).extension() != ".cpp") {
    return fs::absolute(options.reference);
  }
  std::vector<std::string> skipped;
  const auto found = roster::findSubmissions({options.reference}, skipped);
  for (const std::string& line : skipped) {
    std::cerr << kTool << ": --time: " << line << "\n";
  }
  if (!found) throw std::runtime_error("--time: " + found.error());
  // A plan of its own, made with the same options as the roster's, so the reference is built and
  // judged under the same limits as the submissions it is compared with. The base build must
  // already be there, which run() sees to.
  const roster::Plan plan = roster::planRoster(options, *found);
  for (const roster::PlannedTask& task : plan.tasks) {
    if (!task.kept) roster::prepareTask(options, plan, task);
  }
  // Runs here even under --slurm. An empty result means interrupted, which run() turns into
  // kStopped; the other failures leave as exceptions.
  if (!roster::runTasks(options, plan, self)) return std::nullopt;
  const roster::Row row =
      roster::taskRow(plan.tasks.front(), options.timeLimit);
  // A reference that breaks a rule would make each ratio against it meaningless, so it ends the
  // run instead of being timed.
  if (row.outcome != roster::Outcome::kPassed) {
    throw std::runtime_error("--time: the reference " + options.reference +
                             " did not pass its verdict: " + row.verdict);
  }
  return builtProgram(plan.tasks.front());
}

// Grades a whole roster, or runs one task where --task is given. The cheap checks (options,
// submissions, the cache's folders, the sandbox) come first, so that a run that cannot succeed
// stops before the long base build. Then the tasks are prepared and run, their results gathered
// into rows, the passed ones timed if asked, and the outputs written.
int run(int argc, char** argv) {
  roster::Options options;
  if (const std::optional<int> status =
          roster::parseOptions(argc, argv, options)) {
    return *status;
  }
  tools::catchInterrupts();
  // The roster starts itself again with --task for a single task; that process needs only the
  // folder, so it leaves before submissions are looked for or anything is built.
  if (!options.task.empty()) return roster::runTask(options.task);
  std::vector<std::string> skipped;
  const auto submissions =
      roster::findSubmissions(options.submissions, skipped);
  // Said before the result is checked, so that when no submission is left the reasons have already
  // been shown.
  for (const std::string& line : skipped) {
    std::cerr << kTool << ": " << line << "\n";
  }
  if (!submissions) {
    return tools::report(kTool, {tools::kBadUsage, submissions.error()});
  }
  // What the tasks' user reads (the body-free build) is readable by all.
  umask(022);
  const roster::Plan plan = roster::planRoster(options, *submissions);
  const bool root = geteuid() == 0;
  // The folder is looked up for any user, but it matters only to root, whose tasks run as nobody.
  if (const fs::path closed = roster::closedToNobody(plan.cache);
      root && !closed.empty()) {
    return tools::report(
        kTool, {tools::kFailed,
                "user nobody, who runs the tasks, cannot pass through '" +
                    closed.string() +
                    "' above the cache: chmod o+x it, or "
                    "give --cache a folder it can reach"});
  }
  // Probed once here, so that a missing sandbox is one message and not a failure of each task.
  if (options.sandbox) {
    if (const std::string why = roster::sandboxProblem(); !why.empty()) {
      return tools::report(kTool, {tools::kFailed, why});
    }
  }
  fs::create_directories(plan.cache / "tasks");
  roster::BaseRequest base;
  base.folder = plan.base;
  base.sanitize = options.sanitize;
  base.jobs = options.jobs;
  base.say = [](std::string_view line) {
    std::cerr << kTool << ": " << line << "\n";
  };
  roster::buildBase(base);
  // A kept task has its result in the cache already and is not prepared again; it stays in the
  // plan, so its row is read below like the others.
  for (const roster::PlannedTask& task : plan.tasks) {
    if (!task.kept) roster::prepareTask(options, plan, task);
  }
  // The running executable's own path, which stays right when argv[0] is relative or was found
  // through PATH.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // --resume takes the Slurm path even without --slurm, since what it gathers was left by such a
  // run.
  const bool finished = options.slurm || options.resume
                            ? roster::runTasksOnSlurm(options, plan, self)
                            : roster::runTasks(options, plan, self);
  if (!finished) {
    return tools::report(kTool, {tools::kStopped, "interrupted"});
  }
  roster::Roster roster;
  roster.sandboxed = options.sandbox;
  roster.sanitized = options.sanitize;
  roster.version = "sortbench " + std::string(program::kVersion);
  roster.limits = {
      "time limit " + roster::secondsText(options.timeLimit) + " s",
      "memory limit " + tools::limitSizeText(options.limits.memory),
      "processor time limit " + std::to_string(options.limits.cpuSeconds) +
          " s",
      "file size limit " + tools::limitSizeText(options.limits.fileSize),
      "process limit " + std::to_string(options.limits.processes)};
  // One row per task in the plan's order: rows[i] belongs to plan.tasks[i], which the timing loop
  // below relies on. Filtering or sorting rows here would pair programs with the wrong
  // submissions.
  for (const roster::PlannedTask& task : plan.tasks) {
    roster.rows.push_back(roster::taskRow(task, options.timeLimit));
  }
  if (!options.reference.empty()) {
    const std::optional<fs::path> reference = referenceProgram(options, self);
    if (!reference) {
      return tools::report(kTool, {tools::kStopped, "interrupted"});
    }
    roster::TimingRequest timing;
    timing.reference = *reference;
    timing.referenceName = fs::path(options.reference).stem().string();
    timing.sizes =
        options.sizes.empty()
            ? std::vector<int64_t>(std::begin(roster::kDefaultTimedSizes),
                                   std::end(roster::kDefaultTimedSizes))
            : options.sizes;
    timing.sandbox = options.sandbox;
    timing.folder = plan.cache / "timing";
    // Only passed submissions are timed; each program carries its row's index i, so its times can
    // be matched to that row though others are left out.
    for (size_t i = 0; i < plan.tasks.size(); ++i) {
      if (roster.rows[i].outcome == roster::Outcome::kPassed) {
        timing.programs.emplace_back(i, builtProgram(plan.tasks[i]));
      }
    }
    if (!timing.programs.empty()) roster::timeAgainst(roster, timing);
  }
  // &= evaluates its right side even after a failure, so a JUnit file that cannot be written stops
  // neither the HTML page nor the table; it only turns the exit status into 1.
  bool written = true;
  if (!options.junit.empty()) {
    written &= writeOutput(options.junit, roster::junitRoster(roster));
  }
  if (!options.html.empty()) {
    written &= writeOutput(options.html, roster::htmlRoster(roster));
  }
  std::cout << (options.json  ? roster::jsonRoster(roster)
                : options.csv ? roster::csvRoster(roster)
                              : roster::markdownRoster(roster));
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
