/*
 * Finds the counted program that belongs to a verdict program, runs it on some of the sweep's
 * sizes and sets its counts against the runner's. The program works in a temporary folder, and the
 * data.csv it leaves there is turned into counts for each size. A run that could not be made or
 * timed out comes back as an error text, while one that ended badly still returns the sizes it
 * counted.
 */
#include "sweep_check.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "files.h"
#include "helper_folders.h"
#include "process.h"
#include "run_data.h"
#include "runner_protocol.h"
#include "runner_start.h"
#include "supervisor.h"

namespace verdict {

namespace fs = std::filesystem;

std::optional<fs::path> countedProgramOf(const fs::path& verdict) {
  const fs::path folder = verdict.parent_path();
  const fs::path above = folder.parent_path();
  std::vector<fs::path> candidates = {above / verdict.filename()};
  // <prefix>/libexec/sortbench/verdict/<name>: <prefix>/bin/<name>.
  const fs::path installed(protocol::kInstalledHelpers);
  fs::path prefix = above;
  // Goes up one folder for each part of the installed path, so /usr/libexec/sortbench leads back
  // to /usr. Near the root, parent_path stays at the root and the comparison below fails.
  for (auto part = installed.begin(); part != installed.end(); ++part) {
    prefix = prefix.parent_path();
  }
  if (prefix / installed == above) {
    candidates.push_back(prefix / "bin" / verdict.filename());
  }
  for (const fs::path& candidate : candidates) {
    // A folder can pass the X_OK test too, hence the second test for a regular file.
    if (access(candidate.c_str(), X_OK) == 0 &&
        fs::is_regular_file(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

size_t crossCheckedSizes(const std::vector<SweepCounts>& runner,
                         const std::vector<double>& seconds, double timeLeft) {
  double spent = 0;
  size_t count = 0;
  while (count < runner.size() && count < seconds.size() &&
         runner[count].N <= kLargestCrossChecked) {
    // The time is added before the test, so the size that passes the share is left out: with 10 s
    // left the share is 1 s, and sizes of 0.3, 0.5 and 0.4 s give 2.
    spent += seconds[count];
    if (spent > kCrossCheckShare * timeLeft) break;
    ++count;
  }
  return count;
}

tools::Expected<SweepRun, std::string> sweepCounts(
    const fs::path& program, const std::vector<int64_t>& sizes, bool sandbox,
    const tools::SandboxLimits& limits, double seconds) {
  const std::string bwrap = sandbox ? tools::findProgram("bwrap") : "";
  if (sandbox && bwrap.empty()) {
    return tools::Unexpected{std::string("no bwrap")};
  }
  tools::TempFolder folder(tools::temporaryBase(), "sortbench-sweep");
  if (!folder.error().empty()) return tools::Unexpected{folder.error()};
  std::string list;
  for (const int64_t N : sizes) {
    // Piece by piece: a chain of + here sets off GCC 12's -Wrestrict.
    if (!list.empty()) list += ',';
    list += std::to_string(N);
  }
  tools::ProcessRequest request;
  request.program = fs::absolute(program).lexically_normal().string();
  request.args = {"--sizes", list};
  request.folder = folder.path();
  if (sandbox) {
    tools::sandboxRequest(request, bwrap, limits);
  } else {
    request.inChild = [limits] { tools::applyProcessLimits(limits); };
  }
  request.captureOutput = false;
  request.captureErrors = false;
  request.timeLimit = seconds;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  // Only these ends give up the run. After a signal, too much output or a nonzero status, the file
  // is still read and run.ended says how the program ended.
  if (outcome.end == tools::ProcessOutcome::End::kTimeLimit ||
      outcome.end == tools::ProcessOutcome::End::kNotStarted ||
      outcome.end == tools::ProcessOutcome::End::kInterrupted) {
    return tools::Unexpected{
        std::string(outcome.error.empty() ? "the sweep did not finish in time"
                                          : outcome.error)};
  }
  std::ifstream file(folder.path() / "data.csv", std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(file),
                            std::istreambuf_iterator<char>()};
  SweepRun run;
  if (outcome.end == tools::ProcessOutcome::End::kSignal) {
    run.ended = "killed by " + tools::signalName(outcome.signal);
  } else if (outcome.end == tools::ProcessOutcome::End::kTooMuchOutput) {
    run.ended = "too much output";
  } else if (outcome.status != 0) {
    run.ended = "exit status " + std::to_string(outcome.status);
  }
  tools::ReadOptions options;
  options.minPasses = 0;
  options.stopped = true;
  const auto data = tools::readDataFile(content, "data.csv", options);
  if (!data) return run;  // it counted nothing that can be read
  // The file's copies run on from pass to pass, unlike its compares and swaps, so each pass gives
  // up the total before it: 10, 25, 60 become 10, 15, 35.
  int64_t copiesBefore = 0;
  for (const tools::DataPass& pass : data->passes) {
    run.counted.push_back(
        {pass.N, {pass.compares, pass.swaps, pass.copies - copiesBefore}});
    copiesBefore = pass.copies;
  }
  return run;
}

std::optional<CountsDiffer> countsDiffer(
    const std::vector<SweepCounts>& runner,
    const std::vector<SweepCounts>& sweep) {
  std::optional<CountsDiffer> differ;
  // Sizes are matched by position, not looked up: for runner sizes 2, 4, 8 and sweep sizes 2, 8,
  // the first difference is 4 with no sweep counts, and others is "8". Sweep entries past the
  // runner's last are ignored.
  for (size_t k = 0; k < runner.size(); ++k) {
    const bool same = k < sweep.size() && sweep[k].N == runner[k].N &&
                      sweep[k].counts == runner[k].counts;
    if (same) continue;
    if (!differ) {
      differ = CountsDiffer{runner[k], std::nullopt, ""};
      if (k < sweep.size() && sweep[k].N == runner[k].N) {
        differ->sweep = sweep[k].counts;
      }
    } else {
      differ->others +=
          (differ->others.empty() ? "" : ", ") + std::to_string(runner[k].N);
    }
  }
  return differ;
}

}  // namespace verdict
