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

#include "build.h"
#include "key_lines.h"
#include "options.h"
#include "plan.h"
#include "pool.h"
#include "process.h"
#include "sandbox_limits.h"
#include "sandbox_probe.h"
#include "submissions.h"
#include "tally.h"
#include "task.h"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

using roster::kTool;

// The table until the renderers come: a line per submission.
std::string plainTable(const roster::Roster& roster) {
  std::string table = "| submission | verdict |\n|---|---|\n";
  for (const roster::Row& row : roster.rows) {
    table += "| " + row.name + " | " + row.verdict + " |\n";
  }
  if (!roster.sandboxed) table += "\nNo sandbox (--no-sandbox).\n";
  return table;
}

int run(int argc, char** argv) {
  roster::Options options;
  if (const std::optional<int> status =
          roster::parseOptions(argc, argv, options)) {
    return *status;
  }
  tools::catchInterrupts();
  if (!options.task.empty()) return roster::runTask(options.task);
  for (const auto& [given, what] :
       {std::pair{options.slurm || options.resume, "--slurm and --resume"},
        std::pair{!options.reference.empty(), "--time"},
        std::pair{options.csv || options.json || !options.junit.empty() ||
                      !options.html.empty(),
                  "--csv, --json, --junit and --html"}}) {
    if (given) {
      return tools::report(
          kTool, {tools::kFailed, std::string(what) + ": not built yet"});
    }
  }
  const auto submissions = roster::findSubmissions(options.submissions);
  if (!submissions) {
    return tools::report(kTool, {tools::kBadUsage, submissions.error()});
  }
  // What the tasks' user reads (the body-free build) is readable by all.
  umask(022);
  const roster::Plan plan = roster::planRoster(options, *submissions);
  const bool root = geteuid() == 0;
  if (const fs::path closed = roster::closedToNobody(plan.cache);
      root && !closed.empty()) {
    return tools::report(
        kTool, {tools::kFailed,
                "user nobody, who runs the tasks, cannot pass through '" +
                    closed.string() +
                    "' above the cache: chmod o+x it, or "
                    "give --cache a folder it can reach"});
  }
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
  for (const roster::PlannedTask& task : plan.tasks) {
    if (!task.kept) roster::prepareTask(options, plan, task);
  }
  if (!roster::runTasks(options, plan,
                        fs::read_symlink("/proc/self/exe").string())) {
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
  for (const roster::PlannedTask& task : plan.tasks) {
    roster.rows.push_back(roster::taskRow(task, options.timeLimit));
  }
  std::cout << plainTable(roster);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
