// Whole-run measurements of sortbench against its floor, the same work in C
// (floor.c): wall time over alternating runs, instruction counts under
// callgrind, and peak resident memory. Prints rows of the benchmark table.
//
//   whole_run <sortbench> <floor> [pairs]
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "goal.h"
#include "process.h"
#include "statistics.h"

namespace {

// Runs before the measured pairs, so caches and page tables settle.
constexpr int kWarmupRuns = 3;
// Repetitions of every measure, each of this many pairs where there are
// pairs.
constexpr int kRepetitions = 3;
constexpr int kDefaultPairs = 20;

// The goals: the harness at most this many times the floor's wall time and
// instructions, and at most this many MiB above its peak memory.
constexpr double kWallGoal = 1.03;
constexpr double kInstructionsGoal = 1.01;
constexpr double kMemoryGoalMiB = 1;

// Runs program with args in the current folder, its standard output to
// /dev/null; its wall time and its standard error, or none when it cannot
// be started or fails.
std::optional<tools::ProcessOutcome> tryRun(const std::string& program,
                                            std::vector<std::string> args) {
  tools::ProcessRequest request;
  request.program = program;
  request.args = std::move(args);
  request.captureOutput = false;
  tools::ProcessOutcome outcome = tools::runProcess(request);
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    return std::nullopt;
  }
  return outcome;
}

using tools::median;

[[noreturn]] void fail(const std::string& program) {
  std::fprintf(stderr, "whole_run: %s did not run to the end\n",
               program.c_str());
  std::exit(1);
}

// Runs the program without arguments and returns its wall time in seconds;
// ends the benchmark if it fails.
double run(const std::string& program) {
  const std::optional<tools::ProcessOutcome> outcome = tryRun(program, {});
  if (!outcome) fail(program);
  return outcome->wallSeconds;
}

// The peak resident set of the program's own image, in KiB. The kernel's
// ru_maxrss of a child also counts the memory of the process that spawned
// it, which would hide a small program's peak; this reads VmHWM from
// /proc when the program exits, stopped there under ptrace.
long peakResidentKiB(const std::string& program) {
  tools::ProcessRequest request;
  request.program = program;
  request.captureOutput = false;
  request.captureErrors = false;
  request.inChild = [] { ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); };
  const tools::StartedProcess started = tools::startProcess(request);
  if (started.pid < 0) fail(program);
  const pid_t pid = started.pid;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped by the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  long kib = -1;
  for (;;) {
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    int signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/status");
      std::string line;
      while (std::getline(in, line)) {
        if (line.starts_with("VmHWM:")) kib = std::stol(line.substr(6));
      }
      signal = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kib < 0) fail(program);
  return kib;
}

// The peak of one run, in MiB.
double peakResidentMiB(const std::string& program) {
  return static_cast<double>(peakResidentKiB(program)) / 1024;
}

struct WallTimes {
  std::vector<double> harness;  // seconds, every run
  std::vector<double> floor;    // seconds, every run
  std::vector<double> ratios;   // per repetition, the median of its pairs
};

// Wall times of the harness and the floor over alternating runs in the
// folder dir, in repetitions of pairs. The ratio is taken pair by pair, so
// that a slow spell of the machine weighs on both sides of a pair alike,
// and the pairs alternate which of the two runs first.
WallTimes wallTimes(const std::string& dir, const std::string& sortbench,
                    const std::string& floorProgram, int pairs) {
  std::filesystem::current_path(dir);
  for (int i = 0; i < kWarmupRuns; ++i) {
    run(sortbench);
    run(floorProgram);
  }
  WallTimes times;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
      double harness = 0;
      double floor = 0;
      if (i % 2 == 0) {
        harness = run(sortbench);
        floor = run(floorProgram);
      } else {
        floor = run(floorProgram);
        harness = run(sortbench);
      }
      times.harness.push_back(harness);
      times.floor.push_back(floor);
      ratios.push_back(harness / floor);
    }
    times.ratios.push_back(median(ratios));
  }
  return times;
}

// The instructions that callgrind counts for program, or none when valgrind
// is not installed.
std::optional<double> instructions(const std::string& program) {
  const std::string valgrind = tools::findProgram("valgrind");
  if (valgrind.empty()) return std::nullopt;
  const std::optional<tools::ProcessOutcome> outcome =
      tryRun(valgrind,
             {"--tool=callgrind", "--callgrind-out-file=/dev/null", program});
  if (!outcome) return std::nullopt;
  const size_t at = outcome->errors.find("Collected : ");
  if (at == std::string::npos) return std::nullopt;
  return std::stod(outcome->errors.substr(at + 12));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: whole_run <sortbench> <floor> [pairs]\n");
    return 2;
  }
  const std::string sortbench = std::filesystem::absolute(argv[1]).string();
  const std::string floorProgram = std::filesystem::absolute(argv[2]).string();
  char* end = nullptr;
  const long pairs = argc > 3 ? std::strtol(argv[3], &end, 10) : kDefaultPairs;
  if (argc > 3 && (*end != '\0' || pairs < 1 || pairs > 100000)) {
    std::fprintf(stderr,
                 "whole_run: pairs must be a number from 1 to 100000, "
                 "not '%s'\n",
                 argv[3]);
    return 2;
  }

  // sortbench writes data.csv: run everything in scratch folders, on the
  // temporary folder's file system and, where there is one, on tmpfs.
  std::vector<std::pair<std::unique_ptr<tools::TempFolder>, std::string>>
      places;
  places.emplace_back(std::make_unique<tools::TempFolder>(
                          tools::temporaryBase(), "sortbench-bench"),
                      "data.csv in " + tools::temporaryBase().string());
  if (std::filesystem::is_directory("/dev/shm")) {
    places.emplace_back(
        std::make_unique<tools::TempFolder>("/dev/shm", "sortbench-bench"),
        "data.csv on tmpfs");
  }
  for (const auto& [dir, where] : places) {
    if (!dir->error().empty()) {
      std::fprintf(stderr, "whole_run: %s\n", dir->error().c_str());
      return 1;
    }
    const WallTimes t = wallTimes(dir->path().string(), sortbench, floorProgram,
                                  static_cast<int>(pairs));
    const bench::Spread ratio = bench::spreadOf(t.ratios);
    std::printf(
        "| whole run, wall time, %d repetitions of %d pairs in alternating "
        "order (%s) | %.2f ms | %.2f ms (C floor) | %s× | ≤ %.2f× | %s |\n",
        kRepetitions, static_cast<int>(pairs), where.c_str(),
        median(t.harness) * 1e3, median(t.floor) * 1e3,
        bench::spreadText(ratio, "%.3f").c_str(), kWallGoal,
        bench::verdict(ratio, kWallGoal).c_str());
  }
  std::filesystem::current_path(places.front().first->path());

  // Instructions are the same in every run: two show it.
  std::vector<double> ratios;
  std::optional<double> harnessInstr;
  std::optional<double> floorInstr;
  for (int i = 0; i < 2; ++i) {
    harnessInstr = instructions(sortbench);
    floorInstr = instructions(floorProgram);
    if (harnessInstr && floorInstr)
      ratios.push_back(*harnessInstr / *floorInstr);
  }
  if (!ratios.empty()) {
    const bench::Spread ratio = bench::spreadOf(ratios);
    std::printf(
        "| whole run, instructions (callgrind, 2 runs) | %.0f | %.0f (C "
        "floor) | %s× | ≤ %.2f× | %s |\n",
        *harnessInstr, *floorInstr, bench::spreadText(ratio, "%.4f").c_str(),
        kInstructionsGoal, bench::verdict(ratio, kInstructionsGoal).c_str());
  } else {
    std::printf(
        "| whole run, instructions (callgrind) | valgrind not found | "
        "| | ≤ %.2f× | not measured |\n",
        kInstructionsGoal);
  }

  // Peak memory, the runs of the two alternating.
  std::vector<double> harnessMiB;
  std::vector<double> floorMiB;
  std::vector<double> above;
  for (int i = 0; i < kRepetitions; ++i) {
    harnessMiB.push_back(peakResidentMiB(sortbench));
    floorMiB.push_back(peakResidentMiB(floorProgram));
    above.push_back(harnessMiB.back() - floorMiB.back());
  }
  const bench::Spread extra = bench::spreadOf(above);
  std::printf(
      "| peak memory (VmHWM, %d alternating runs) | %.2f MiB | %.2f MiB (C "
      "floor) | +%s MiB | ≤ +%.0f MiB | %s |\n",
      kRepetitions, median(harnessMiB), median(floorMiB),
      bench::spreadText(extra, "%.2f").c_str(), kMemoryGoalMiB,
      bench::verdict(extra, kMemoryGoalMiB).c_str());

  std::filesystem::current_path("/");
  return 0;
}
