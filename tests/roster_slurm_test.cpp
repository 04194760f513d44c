// A roster's tasks as a Slurm job array, on a one-node cluster that each
// test starts in its own temporary folder (tests/slurm/cluster) and stops
// at its end, or on the cluster whose slurm.conf SORTBENCH_TEST_SLURM_CONF
// names (its nodes then share the temporary folder). The tasks' command is
// a script of the test's: it writes a result, sleeps past the task's time
// limit, fails, or waits for a word of the test, as its task folder says.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "process.h"
#include "run_program.h"
#include "slurm.h"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

// Seconds a test waits for its tasks at most before it cancels them: past
// the one-minute time limit that Slurm keeps to the minute, with its checks
// half a minute apart, on a busy machine.
constexpr double kBoundSeconds = 400;

// The test's command: $1 is a word of the command, $2 the task folder.
constexpr std::string_view kTaskScript = R"(#!/bin/bash
folder=$2
case $(<"$folder/do") in
result) printf '%s\n' "$SLURM_JOB_NAME" "${ROSTER_WORD-}" "$1" >"$folder/result" ;;
sleep) sleep 3600 ;;
fail) exit 3 ;;
nothing) ;;
wait)
  until [[ -e $folder/go ]]; do sleep 0.2; done
  echo waited >"$folder/result"
  ;;
esac
)";

void writeFile(const fs::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
  ASSERT_TRUE(file.flush()) << path;
}

std::string fileText(const fs::path& path) {
  std::string content;
  const std::string problem = tools::readFile(path, content);
  return problem.empty() ? content : "(" + problem + ")";
}

// Whether process pid runs: there, and not a zombie that its reaper has
// yet to collect.
bool running(pid_t pid) {
  if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) return false;
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(") ");
  return end != std::string::npos && stat.compare(end + 2, 1, "Z") != 0;
}

tools::ProcessOutcome run(const std::string& program,
                          std::vector<std::string> args) {
  tools::ProcessRequest request;
  request.program = tools::findProgram(program);
  request.args = std::move(args);
  request.timeLimit = 180;
  return tools::runProcess(request);
}

class SlurmArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.error().empty()) << folder_.error();
    // The cluster's munged and the tasks, as root, cross every folder
    // above theirs.
    fs::permissions(folder_.path(),
                    fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
    if (const char* given = std::getenv("SORTBENCH_TEST_SLURM_CONF");
        given != nullptr && *given != '\0') {
      setenv("SLURM_CONF", given, 1);
    } else {
      startCluster();
      if (IsSkipped() || HasFatalFailure()) return;
    }
    // A blank and a '%' in the work folder, a quote and a blank in the
    // task folders: sbatch's patterns and bash's words must leave them be.
    request_.work = folder_.path() / "work 100%";
    request_.command = {"bash", (folder_.path() / "task.sh").string(),
                        "a word"};
    request_.pollSeconds = 0.5;
    writeFile(folder_.path() / "task.sh", kTaskScript);
  }

  // Stops the cluster, which leaves none of its daemons running.
  void TearDown() override {
    if (cluster_.empty()) return;
    std::vector<pid_t> daemons;
    for (const char* file :
         {"slurmctld.pid", "slurmd.pid", "munge/munged.pid"}) {
      const std::string pid = fileText(cluster_ / file);
      EXPECT_NE(pid.find_first_of("0123456789"), std::string::npos) << file;
      daemons.push_back(static_cast<pid_t>(std::atol(pid.c_str())));
    }
    const tools::ProcessOutcome stopped =
        run(SORTBENCH_SLURM_CLUSTER, {"stop", cluster_.string()});
    EXPECT_EQ(stopped.status, 0) << stopped.errors;
    for (const pid_t pid : daemons) {
      EXPECT_FALSE(running(pid)) << "daemon " << pid << " still runs";
    }
  }

  void startCluster() {
    cluster_ = folder_.path() / "cluster";
    const tools::ProcessOutcome started =
        run(SORTBENCH_SLURM_CLUSTER,
            {"start", cluster_.string(), "--owner", std::to_string(getpid())});
    if (started.end == tools::ProcessOutcome::End::kExited &&
        started.status == 77) {
      cluster_.clear();
      GTEST_SKIP() << "no Slurm cluster can start here: " << started.errors;
    }
    ASSERT_EQ(started.status, 0) << started.errors;
    const std::string key = "SLURM_CONF=";
    const size_t at = started.output.find(key);
    ASSERT_NE(at, std::string::npos) << started.output;
    const std::string conf = started.output.substr(
        at + key.size(), started.output.find('\n', at) - at - key.size());
    setenv("SLURM_CONF", conf.c_str(), 1);
  }

  // A new task folder told what to do.
  fs::path addTask(std::string_view what) {
    fs::path task =
        folder_.path() / ("it's task " + std::to_string(request_.tasks.size()));
    fs::create_directory(task);
    writeFile(task / "do", what);
    request_.tasks.push_back(task);
    return task;
  }

  // gatherArray()'s calls, in order; past kBoundSeconds the job is
  // cancelled (its tasks then end, and the test fails).
  std::vector<roster::SlurmEnd> gather(
      const std::string& job,
      const std::function<void(const roster::SlurmEnd&)>& also = {}) {
    std::vector<roster::SlurmEnd> ends;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread bound([&] {
      std::unique_lock lock(mutex);
      if (!wake.wait_for(lock, std::chrono::duration<double>(kBoundSeconds),
                         [&] { return finished; })) {
        ADD_FAILURE() << "job " << job << " not gathered in " << kBoundSeconds
                      << " s: cancelled";
        run("scancel", {job});
      }
    });
    try {
      roster::gatherArray(job, request_, [&](const roster::SlurmEnd& end) {
        ends.push_back(end);
        if (also) also(end);
      });
    } catch (const std::exception& e) {
      ADD_FAILURE() << "gatherArray threw: " << e.what();
    }
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    wake.notify_one();
    bound.join();
    return ends;
  }

  // Waits (at most kBoundSeconds) for a file to be there.
  static bool waitFor(const fs::path& file) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(kBoundSeconds);
    while (!fs::exists(file)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }

  tools::TempFolder folder_{tools::temporaryBase(), "roster-slurm"};
  fs::path cluster_;  // the cluster the test started, or ""
  roster::SlurmRequest request_;
};

std::map<size_t, std::string> byTask(
    const std::vector<roster::SlurmEnd>& ends) {
  std::map<size_t, std::string> found;
  for (const roster::SlurmEnd& end : ends) found[end.task] = end.ended;
  return found;
}

// One array whose tasks end four ways: with their result, killed by Slurm
// at the time limit of --slurm-args, failing, and completing without a
// result (once the grace for its result has passed). Each end
// is told once, and the first task saw its folder, the command's words and
// the other words of --slurm-args (split on blanks of any kind).
TEST_F(SlurmArrayTest, TellsEachTaskEndOnceTheWaySlurmEndedIt) {
  const fs::path done = addTask("result");
  addTask("sleep");
  addTask("fail");
  addTask("nothing");
  request_.resultGraceSeconds = 1;
  request_.args =
      "--time=1 \t --job-name=roster-check  --export=ALL,ROSTER_WORD=seen";
  std::string job;
  try {
    job = roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(roster::keptJob(request_.work), job);

  const std::vector<roster::SlurmEnd> ends = gather(job);
  EXPECT_EQ(ends.size(), 4u);
  const std::map<size_t, std::string> expected = {
      {0, ""}, {1, "TIMEOUT"}, {2, "FAILED"}, {3, "COMPLETED"}};
  EXPECT_EQ(byTask(ends), expected);
  EXPECT_EQ(fileText(done / "result"), "roster-check\nseen\na word\n");
}

// --resume: a later run gathers the kept job without submitting again,
// the task that ended before it first, then those still running as they
// end, a cancelled one told as such.
TEST_F(SlurmArrayTest, ResumeGathersTheKeptJobsEndedAndRunningTasks) {
  const fs::path first = addTask("result");
  const fs::path waiting = addTask("wait");
  addTask("wait");
  std::string submitted;
  try {
    submitted = roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  ASSERT_TRUE(waitFor(first / "result"));

  const std::string job = roster::keptJob(request_.work);
  ASSERT_EQ(job, submitted);
  const std::vector<roster::SlurmEnd> ends =
      gather(job, [&](const roster::SlurmEnd& end) {
        if (end.task != 0) return;
        writeFile(waiting / "go", "");
        run("scancel", {job + "_2"});
      });
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0].task, 0u);
  const std::map<size_t, std::string> expected = {
      {0, ""}, {1, ""}, {2, "CANCELLED"}};
  EXPECT_EQ(byTask(ends), expected);
  EXPECT_EQ(fileText(waiting / "result"), "waited\n");
}

// A job's tasks run its own task folders, even when they start after a
// later submission into the same work folder has rewritten the task list.
TEST_F(SlurmArrayTest, AnEarlierJobRunsItsOwnTasksAfterALaterSubmission) {
  const fs::path earlier = addTask("result");
  request_.args = "--hold";
  std::string held;
  try {
    held = roster::submitArray(request_);
    request_.tasks = {folder_.path() / "later"};
    fs::create_directory(request_.tasks[0]);
    writeFile(request_.tasks[0] / "do", "fail");
    request_.args = "";
    roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  const tools::ProcessOutcome released = run("scontrol", {"release", held});
  ASSERT_EQ(released.status, 0) << released.errors;
  ASSERT_TRUE(waitFor(earlier / "result"));
  EXPECT_EQ(fileText(earlier / "result"), "sortbench-roster\n\na word\n");
}

// An interrupt stops the gathering, not the job: a later gathering finds
// the task still running and sees it end.
TEST_F(SlurmArrayTest, AnInterruptLeavesTheJobToResume) {
  const fs::path waiting = addTask("wait");
  std::string job;
  try {
    job = roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  // Forked as it is, so that the interrupt's flag stays in the child.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        tools::catchInterrupts();
        std::raise(SIGINT);
        try {
          roster::gatherArray(job, request_, [](const roster::SlurmEnd&) {});
        } catch (const std::runtime_error& e) {
          std::fputs(e.what(), stderr);
          std::exit(0);
        }
        std::exit(1);
      },
      ::testing::ExitedWithCode(0),
      "interrupted: job [0-9]+ goes on, and --resume gathers it");
  const tools::ProcessOutcome queued =
      run("squeue", {"--jobs=" + job, "--array", "--noheader", "--format=%K"});
  EXPECT_EQ(queued.output, "0\n") << queued.errors;
  writeFile(waiting / "go", "");
  EXPECT_EQ(byTask(gather(job)), (std::map<size_t, std::string>{{0, ""}}));
}

// A kept job that Slurm never knew: a task with its result is done, one
// without is said unknown, at once, whatever order the tasks are asked in.
TEST_F(SlurmArrayTest,
       AJobSlurmDoesNotKnowLeavesTheTasksWithoutAResultUnknown) {
  const fs::path first = addTask("fail");
  addTask("fail");
  try {
    roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  writeFile(first / "result", "kept\n");
  // Asked in the other order: each end is told at the asker's index.
  std::reverse(request_.tasks.begin(), request_.tasks.end());
  const std::map<size_t, std::string> expected = {
      {0, std::string(roster::kUnknownEnd)}, {1, ""}};
  EXPECT_EQ(byTask(gather("67000000")), expected);
}

// What cannot be submitted or gathered throws, saying why: sbatch's own
// refusal, a task that the job did not run and that has no result; a
// folder with no job kept has none.
TEST_F(SlurmArrayTest, SaysWhyItCannotSubmitOrGather) {
  addTask("result");
  EXPECT_EQ(roster::keptJob(request_.work), "");
  std::string job;
  try {
    job = roster::submitArray(request_);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(roster::keptJob(request_.work), job);
  // A refused submission forgets the job kept before it.
  roster::SlurmRequest refused = request_;
  refused.args = "--partition=no-such-partition";
  try {
    roster::submitArray(refused);
    ADD_FAILURE() << "a job with a partition that is not there was submitted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("sbatch refused the job array: "),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("artition"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(roster::keptJob(request_.work), "");

  roster::SlurmRequest other = request_;
  other.tasks.push_back(folder_.path());
  EXPECT_THROW(roster::gatherArray(job, other, [](const roster::SlurmEnd&) {}),
               std::runtime_error);
  // A task done before the job was submitted is not the job's, and done.
  const fs::path before = addTask("result");
  writeFile(before / "result", "before\n");
  std::swap(request_.tasks[0], request_.tasks[1]);
  EXPECT_EQ(byTask(gather(job)),
            (std::map<size_t, std::string>{{0, ""}, {1, ""}}));
}

TEST(SlurmEndReason, SaysHowSlurmEndedATaskWithoutAResult) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"TIMEOUT", "Slurm: TIMEOUT (time limit of the task)"},
      {"NODE_FAIL", "Slurm: NODE_FAIL (its node failed)"},
      {"CANCELLED", "Slurm: CANCELLED (cancelled before its end)"},
      {"OUT_OF_MEMORY", "Slurm: OUT_OF_MEMORY (memory limit of the task)"},
      {"FAILED", "Slurm: FAILED (the task's command failed)"},
      {"COMPLETED", "Slurm: COMPLETED (without a result)"},
      {"SPECIAL_EXIT", "Slurm: SPECIAL_EXIT"},
      {roster::kUnknownEnd, "no result, and Slurm keeps no record of the task"},
  };
  for (const auto& [ended, words] : cases) {
    EXPECT_EQ(roster::slurmEndReason(ended), words) << ended;
  }
}

// The roster through a job array gives the local run's table byte for
// byte: the same tasks, run by Slurm's node instead of the roster's pool.
// Both runs share one body-free build, kept in the test's build folder.
TEST_F(SlurmArrayTest, RosterTableThroughSlurmIsTheLocalOne) {
  const fs::path fixture = SORTBENCH_ROSTER_FIXTURE;
  const fs::path class_ = folder_.path() / "class";
  fs::create_directories(class_);
  for (const char* file :
       {"passes.cpp", "wrong_at_three.cpp", "does_not_compile.cpp"}) {
    fs::copy_file(fixture / file, class_ / file);
  }
  const fs::path cache = sbtest::reachableByAll(SORTBENCH_ROSTER_SLURM_CACHE);
  const auto roster = [&](std::vector<std::string> args) {
    // Every run judges afresh: the tasks of the run before are dropped,
    // the body-free build is kept.
    std::error_code ignored;
    fs::remove_all(cache / "tasks", ignored);
    tools::ProcessRequest request;
    request.program = SORTBENCH_ROSTER;
    // One seed for every run: the verdicts draw the same sizes.
    request.args = {
        "--no-sanitize", "--max-n",      "64", "--seed", "1",
        "--cache",       cache.string(), "-j", "2",      class_.string()};
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.environment = {"SORTBENCH_VERDICT_WORK_CLOCK=1e-12"};
    request.timeLimit = kBoundSeconds;
    return tools::runProcess(request);
  };
  const tools::ProcessOutcome local = roster({});
  ASSERT_EQ(local.status, 0) << local.errors;
  const tools::ProcessOutcome slurm =
      roster({"--slurm", "--slurm-args", "--time=10"});
  ASSERT_EQ(slurm.status, 0) << slurm.errors;
  EXPECT_NE(slurm.errors.find("submitted as the Slurm job array "),
            std::string::npos)
      << slurm.errors;
  EXPECT_NE(local.output.find("| wrong_at_three "), std::string::npos)
      << local.output;
  EXPECT_EQ(slurm.output, local.output);
  // --resume gathers the same job again, its results all there.
  const tools::ProcessOutcome resumed = [&] {
    tools::ProcessRequest request;
    request.program = SORTBENCH_ROSTER;
    request.args = {"--no-sanitize", "--max-n",  "64",
                    "--seed",        "1",        "--cache",
                    cache.string(),  "--resume", class_.string()};
    request.timeLimit = kBoundSeconds;
    return tools::runProcess(request);
  }();
  ASSERT_EQ(resumed.status, 0) << resumed.errors;
  EXPECT_EQ(resumed.output, local.output);
}

}  // namespace
