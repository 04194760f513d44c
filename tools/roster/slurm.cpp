#include "slurm.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "files.h"
#include "process.h"
#include "text.h"
#include "tool.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// The folder of the work folder that holds what the array needs and what
// its tasks print: the script, the task list, the job's id, the logs.
constexpr std::string_view kSlurmFolder = "slurm";
constexpr std::string_view kScriptFile = "array.sh";
constexpr std::string_view kTaskListFile = "tasks";
constexpr std::string_view kJobFile = "job";
constexpr std::string_view kJobName = "sortbench-roster";
// The file a task folder holds once its task is done, written last.
constexpr std::string_view kTaskResult = "result";

// Seconds one of Slurm's commands may take: a busy controller answers
// slowly, one that does not answer in this time is asked again.
constexpr double kCommandSeconds = 120;
// Seconds of squeue failing in a row before the gathering gives up, and
// of Slurm not telling how a task ended before it is said unknown: long
// enough for a controller to be restarted.
constexpr double kGiveUpSeconds = 600;

fs::path slurmFolder(const fs::path& work) {
  return fs::absolute(work) / kSlurmFolder;
}

// The word in single quotes for bash, a quote inside as '\''.
std::string bashWord(std::string_view word) {
  std::string text = "'";
  for (const char c : word) {
    if (c == '\'') {
      text += "'\\''";
    } else {
      text += c;
    }
  }
  return text + "'";
}

// A path as sbatch's --output takes it, whose '%' starts a pattern.
std::string outputPattern(const fs::path& folder) {
  std::string text;
  for (const char c : folder.string()) {
    text += c;
    if (c == '%') text += '%';
  }
  return text + "/%A_%a.out";
}

std::vector<std::string> blankSplit(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" \t\n", at);
    if (start == std::string_view::npos) break;
    const size_t end =
        std::min(text.find_first_of(" \t\n", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

bool isJobId(std::string_view text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The task list: every folder as an absolute path, each ended by a NUL
// byte (a folder's name may hold a line feed), as bash's mapfile -d ''
// reads it.
std::string taskList(const std::vector<fs::path>& tasks) {
  std::string text;
  for (const fs::path& task : tasks) {
    text += fs::absolute(task).string();
    text += '\0';
  }
  return text;
}

// The script of task $SLURM_ARRAY_TASK_ID: the command on its task folder.
// The folders are written into it, as the task list names them, because
// sbatch keeps the script as it was at submission and a later submission
// rewrites the list while this job's tasks may still be waiting.
std::string arrayScript(const std::vector<std::string>& command,
                        const std::vector<fs::path>& tasks) {
  std::string script =
      "#!/bin/bash\n"
      "# One task of a roster's job array: the roster's command on the task\n"
      "# folder at this task's index, in the order of the task list.\n"
      "set -eu\n"
      "tasks=(\n";
  for (const fs::path& task : tasks) {
    script += "  " + bashWord(fs::absolute(task).string()) + "\n";
  }
  script +=
      ")\n"
      "task=${tasks[$SLURM_ARRAY_TASK_ID]:?no task folder at this index}\n"
      "exec";
  for (const std::string& word : command) {
    script += ' ';
    script += bashWord(word);
  }
  return script + " \"$task\"\n";
}

// Runs one of Slurm's commands, found on PATH.
tools::ProcessOutcome slurmCommand(const std::string& name,
                                   std::vector<std::string> args) {
  tools::ProcessRequest request;
  request.program = tools::findProgram(name);
  if (request.program.empty()) {
    tools::ProcessOutcome outcome;
    outcome.error = name + " is not on PATH (Slurm's client commands are)";
    return outcome;
  }
  request.args = std::move(args);
  request.timeLimit = kCommandSeconds;
  return tools::runProcess(request);
}

// What went wrong with a command that did not exit with 0, in its words.
std::string failureOf(const std::string& name,
                      const tools::ProcessOutcome& outcome) {
  using End = tools::ProcessOutcome::End;
  switch (outcome.end) {
    case End::kNotStarted:
      return outcome.error;
    case End::kExited: {
      const std::string said = trimmed(outcome.errors);
      return name + " exited with " + std::to_string(outcome.status) +
             (said.empty() ? "" : ": " + said);
    }
    case End::kTimeLimit:
      return name + " did not answer in " +
             std::to_string(static_cast<int>(kCommandSeconds)) + " s";
    case End::kSignal:
      return name + " ended by " + tools::signalName(outcome.signal);
    case End::kInterrupted:
      return "interrupted";
    case End::kTooMuchOutput:
      return name + " wrote too much";
  }
  return name + " failed";
}

std::string taskId(const std::string& job, size_t task) {
  return job + "_" + std::to_string(task);
}

// The tasks of job that squeue lists (pending, running, completing, ...),
// or none when squeue could not be asked. A job the controller no longer
// knows has no task in the queue.
std::optional<std::vector<size_t>> queuedTasks(const std::string& job,
                                               std::string& error) {
  const tools::ProcessOutcome outcome = slurmCommand(
      "squeue", {"--jobs=" + job, "--array", "--noheader", "--format=%K"});
  std::vector<size_t> tasks;
  if (outcome.end == tools::ProcessOutcome::End::kExited &&
      outcome.status != 0 &&
      outcome.errors.find("Invalid job id") != std::string::npos) {
    return tasks;
  }
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    error = failureOf("squeue", outcome);
    return std::nullopt;
  }
  for (const std::string_view line : tools::wholeLines(outcome.output)) {
    const std::string word = trimmed(line);
    if (isJobId(word)) tasks.push_back(std::stoul(word));
  }
  return tasks;
}

// Whether a state of Slurm's is one a task has before it has ended.
bool stillActive(std::string_view state) {
  static constexpr std::string_view kActive[] = {
      "PENDING",   "RUNNING",  "SUSPENDED",    "COMPLETING",   "CONFIGURING",
      "REQUEUED",  "RESIZING", "REQUEUE_FED",  "REQUEUE_HOLD", "SIGNALING",
      "STAGE_OUT", "STOPPED",  "RESV_DEL_HOLD"};
  return std::find(std::begin(kActive), std::end(kActive), state) !=
         std::end(kActive);
}

// sacct's word for how a task ended ("CANCELLED by 0" says CANCELLED), or
// "" where accounting does not work or does not know the task.
std::string accountedEnd(const std::string& id) {
  const tools::ProcessOutcome outcome =
      slurmCommand("sacct", {"--jobs=" + id, "--allocations", "--noheader",
                             "--parsable2", "--format=State"});
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    return "";
  }
  std::string state;
  for (const std::string_view line : tools::wholeLines(outcome.output)) {
    const std::string word = trimmed(line.substr(0, line.find(' ')));
    if (!word.empty()) state = word;  // the last one: a requeued task's end
  }
  return state;
}

// scontrol's JobState of a task while the controller keeps it, "" when
// it no longer does, or none when scontrol could not be asked.
std::optional<std::string> controllerEnd(const std::string& id) {
  const tools::ProcessOutcome outcome =
      slurmCommand("scontrol", {"--oneliner", "show", "job", id});
  if (outcome.end != tools::ProcessOutcome::End::kExited) return std::nullopt;
  if (outcome.status != 0) {
    if (outcome.errors.find("Invalid job id") != std::string::npos) return "";
    return std::nullopt;
  }
  constexpr std::string_view kKey = "JobState=";
  const std::string& text = outcome.output;
  for (size_t at = text.find(kKey); at != std::string::npos;
       at = text.find(kKey, at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
    const size_t start = at + kKey.size();
    return text.substr(start, text.find_first_of(" \n", start) - start);
  }
  return std::nullopt;
}

// How Slurm says a task ended that is gone from the queue: its state,
// kUnknownEnd when Slurm keeps no record of it, or "" when it cannot tell
// yet (accounting behind the queue, a controller that did not answer).
std::string endOf(const std::string& job, size_t task) {
  const std::string id = taskId(job, task);
  std::string state = accountedEnd(id);
  if (state.empty()) {
    const std::optional<std::string> kept = controllerEnd(id);
    if (!kept) return "";
    state = kept->empty() ? std::string(kUnknownEnd) : *kept;
  }
  return stillActive(state) ? "" : state;
}

// Sleeps for seconds, or less when an interrupt comes.
void pause(double seconds) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
  while (!tools::interrupted() && Clock::now() < until) {
    std::this_thread::sleep_for(std::min<Clock::duration>(
        std::chrono::milliseconds(100), until - Clock::now()));
  }
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

std::string submitArray(const SlurmRequest& request) {
  if (request.tasks.empty()) {
    throw std::runtime_error("no task to submit to Slurm");
  }
  if (request.command.empty()) {
    throw std::runtime_error("no command for the tasks of the job array");
  }
  const fs::path folder = slurmFolder(request.work);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw std::runtime_error("cannot create " + folder.string() + ": " +
                             error.message());
  }
  // No job is kept until this one is submitted.
  fs::remove(folder / kJobFile, error);
  if (error) {
    throw std::runtime_error("cannot remove " + (folder / kJobFile).string() +
                             ": " + error.message());
  }
  const fs::path script = folder / kScriptFile;
  for (const auto& [path, content] :
       {std::pair{folder / kTaskListFile, taskList(request.tasks)},
        std::pair{script, arrayScript(request.command, request.tasks)}}) {
    if (const std::string problem = tools::replaceFile(path, content);
        !problem.empty()) {
      throw std::runtime_error("cannot write " + path.string() + ": " +
                               problem);
    }
  }
  std::vector<std::string> args = {
      "--parsable", "--array=0-" + std::to_string(request.tasks.size() - 1),
      "--job-name=" + std::string(kJobName),
      "--output=" + outputPattern(folder), "--chdir=" + folder.string()};
  for (std::string& word : blankSplit(request.args)) {
    args.push_back(std::move(word));
  }
  args.push_back(script.string());
  const tools::ProcessOutcome outcome = slurmCommand("sbatch", args);
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    throw std::runtime_error("sbatch refused the job array: " +
                             failureOf("sbatch", outcome));
  }
  // --parsable: "<job id>" or "<job id>;<cluster>".
  const std::string said = trimmed(outcome.output);
  std::string job = said.substr(0, said.find(';'));
  if (!isJobId(job)) {
    throw std::runtime_error("sbatch said '" + said +
                             "' where it gives the job's id");
  }
  if (const std::string problem =
          tools::replaceFile(folder / kJobFile, job + "\n");
      !problem.empty()) {
    throw std::runtime_error("job " + job + " was submitted, but its id " +
                             "cannot be kept in " +
                             (folder / kJobFile).string() + ": " + problem);
  }
  return job;
}

std::string keptJob(const fs::path& work) {
  const fs::path file = slurmFolder(work) / kJobFile;
  std::error_code error;
  if (!fs::exists(file, error)) return "";
  std::string content;
  if (const std::string problem = tools::readFile(file, content, 64);
      !problem.empty()) {
    throw std::runtime_error("cannot read " + file.string() + ": " + problem);
  }
  std::string job = trimmed(content);
  if (!isJobId(job)) {
    throw std::runtime_error(file.string() + " holds no job id");
  }
  return job;
}

void gatherArray(const std::string& job, const SlurmRequest& request,
                 const std::function<void(const SlurmEnd&)>& ended) {
  if (!isJobId(job)) throw std::runtime_error("'" + job + "' is no job id");
  const fs::path list = slurmFolder(request.work) / kTaskListFile;
  std::string kept;
  if (const std::string problem = tools::readFile(list, kept);
      !problem.empty()) {
    throw std::runtime_error("cannot read the task list " + list.string() +
                             ": " + problem);
  }
  // Each task's index in the job's array, or none for a task that the job
  // did not run: one done before it was submitted.
  std::vector<std::string> ran;
  for (size_t at = 0, end = 0; (end = kept.find('\0', at)) != std::string::npos;
       at = end + 1) {
    ran.push_back(kept.substr(at, end - at));
  }
  std::vector<std::optional<size_t>> index(request.tasks.size());
  for (size_t task = 0; task < request.tasks.size(); ++task) {
    const std::string folder = fs::absolute(request.tasks[task]).string();
    if (const auto at = std::find(ran.begin(), ran.end(), folder);
        at != ran.end()) {
      index[task] = static_cast<size_t>(at - ran.begin());
    } else if (!fs::exists(request.tasks[task] / kTaskResult)) {
      throw std::runtime_error(
          "job " + job + " did not run the task " + folder + " (its list is " +
          list.string() +
          "): the submissions or the options have changed since");
    }
  }
  std::vector<bool> done(request.tasks.size(), false);
  size_t left = done.size();
  // When each task that is not done was first seen gone from the queue.
  std::map<size_t, Clock::time_point> goneSince;
  // Since when squeue has failed in a row; epoch while it answers.
  Clock::time_point failingSince{};
  while (left > 0) {
    if (tools::interrupted()) {
      throw std::runtime_error("interrupted: job " + job +
                               " goes on, and --resume gathers it");
    }
    std::string error;
    const std::optional<std::vector<size_t>> queued = queuedTasks(job, error);
    if (!queued) {
      if (failingSince == Clock::time_point{}) failingSince = Clock::now();
      if (secondsSince(failingSince) > kGiveUpSeconds) {
        throw std::runtime_error("cannot ask Slurm about job " + job + ": " +
                                 error);
      }
      pause(request.pollSeconds);
      continue;
    }
    failingSince = Clock::time_point{};
    for (size_t task = 0; task < done.size(); ++task) {
      if (done[task] ||
          (index[task] && std::find(queued->begin(), queued->end(),
                                    *index[task]) != queued->end())) {
        continue;
      }
      std::string end;
      if (!fs::exists(request.tasks[task] / kTaskResult)) {
        // A task Slurm cannot tell about yet is asked again, for a while;
        // one that completed is given time for its result to show.
        const double waited = secondsSince(
            goneSince.try_emplace(task, Clock::now()).first->second);
        end = endOf(job, *index[task]);
        if (end.empty() && waited < kGiveUpSeconds) continue;
        if (end.empty()) end = kUnknownEnd;
        if (end == "COMPLETED" && waited < request.resultGraceSeconds) continue;
      }
      done[task] = true;
      --left;
      ended(SlurmEnd{task, end});
    }
    if (left > 0) pause(request.pollSeconds);
  }
}

std::string slurmEndReason(std::string_view ended) {
  if (ended.empty()) return "";
  if (ended == kUnknownEnd) {
    return "no result, and Slurm keeps no record of the task";
  }
  static constexpr std::pair<std::string_view, std::string_view> kWhy[] = {
      {"TIMEOUT", "time limit of the task"},
      {"NODE_FAIL", "its node failed"},
      {"CANCELLED", "cancelled before its end"},
      {"OUT_OF_MEMORY", "memory limit of the task"},
      {"FAILED", "the task's command failed"},
      {"PREEMPTED", "preempted by another job"},
      {"BOOT_FAIL", "its node did not start"},
      {"DEADLINE", "past its deadline"},
      {"COMPLETED", "without a result"},
  };
  std::string words = "Slurm: " + std::string(ended);
  for (const auto& [word, why] : kWhy) {
    if (word == ended) return words + " (" + std::string(why) + ")";
  }
  return words;
}

}  // namespace roster
