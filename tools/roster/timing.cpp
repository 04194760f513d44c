#include "timing.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "files.h"
#include "helper_folders.h"
#include "options.h"
#include "process.h"
#include "programs.h"
#include "rounds.h"
#include "sweep_format.h"
#include "tool.h"
#include "version_text.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

// A twin must answer --version within this many seconds.
constexpr double kProbeSeconds = 10;

// The program to compare at path: its twin beside it, known to be a
// sortbench timing twin by its --version, and no verdict, as the roster's
// own verdict has judged it already. Only the twin is asked, which links
// no body: the counted program links the submission's, which runs nowhere
// but in a sandbox. Throws saying why it is not one.
compare::Program programAt(const fs::path& path, tools::TempFolder& work) {
  const fs::path program = fs::absolute(path);
  const std::string shown = compare::shownName(program.string());
  if (access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error("cannot run " + shown + ": no such program");
  }
  // Beside it in a build folder, or below the installed helpers.
  fs::path twin =
      program.parent_path() / protocol::kTwinFolder / program.filename();
  if (access(twin.c_str(), X_OK) != 0) {
    const fs::path installed = program.parent_path() / ".." /
                               protocol::kInstalledHelpers /
                               protocol::kTwinFolder / program.filename();
    if (access(installed.c_str(), X_OK) != 0) {
      throw std::runtime_error("no timing twin of " + shown + " (looked for " +
                               compare::shownName(twin.string()) + " and " +
                               compare::shownName(installed.string()) + ")");
    }
    twin = installed;
  }
  tools::ProcessRequest request;
  request.program = twin.string();
  request.args = {"--version"};
  request.folder = work.newFolder();
  request.timeLimit = kProbeSeconds;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  std::error_code ignored;
  fs::remove_all(request.folder, ignored);
  const std::optional<protocol::SortBody> body =
      outcome.end == tools::ProcessOutcome::End::kExited && outcome.status == 0
          ? protocol::readSortBody(outcome.output)
          : std::nullopt;
  if (!body || !body->timingTwin) {
    throw std::runtime_error(
        shown + " is not a sortbench program (" +
        compare::shownName(twin.string()) +
        "'s --version names no timing twin of a sort body)");
  }
  compare::Program result;
  result.given = program.string();
  result.path = program.string();
  result.twin = twin.string();
  result.body = body->body;
  return result;
}

}  // namespace

std::vector<TimeRatio> timesOf(const compare::ProgramAnalysis& analysis,
                               const std::vector<int64_t>& sizes) {
  std::vector<TimeRatio> times;
  for (size_t k = 0; k < analysis.size() && k < sizes.size(); ++k) {
    const std::optional<compare::RatioSummary>& ratio = analysis[k].ratio;
    if (!ratio) continue;
    times.push_back(
        TimeRatio{.N = sizes[k],
                  .ratio = ratio->ratio,
                  .low = ratio->low,
                  .high = ratio->high,
                  .significant = ratio->low > 1 || ratio->high < 1});
  }
  return times;
}

void timeAgainst(Roster& roster, const TimingRequest& request) {
  if (request.sizes.empty()) {
    throw std::invalid_argument("no size to time at");
  }
  for (const int64_t N : request.sizes) {
    if (N < 0 || N > sweep::kLargestSize) {
      throw std::invalid_argument("cannot time at N = " + std::to_string(N) +
                                  ": the sizes go from 0 to " +
                                  std::to_string(sweep::kLargestSize));
    }
  }
  for (const auto& [index, program] : request.programs) {
    if (index >= roster.rows.size()) {
      throw std::invalid_argument("no row " + std::to_string(index) +
                                  " in a roster of " +
                                  std::to_string(roster.rows.size()));
    }
  }
  // The rows to time: those that passed, each once.
  std::vector<std::pair<size_t, fs::path>> timed;
  for (const auto& [index, program] : request.programs) {
    Row& row = roster.rows[index];
    const size_t at = index;
    const bool again =
        std::any_of(timed.begin(), timed.end(),
                    [at](const auto& t) { return t.first == at; });
    row.times.clear();
    if (row.outcome == Outcome::kPassed && !again) {
      timed.emplace_back(index, program);
    }
  }
  roster.reference = request.referenceName;
  roster.sizes = request.sizes;

  std::error_code error;
  fs::create_directories(request.folder, error);
  if (error) {
    throw std::runtime_error("cannot make " + request.folder.string() + ": " +
                             error.message());
  }
  tools::TempFolder work(request.folder, "timing");
  if (!work.error().empty()) throw std::runtime_error(work.error());
  std::vector<compare::Program> programs{programAt(request.reference, work)};
  if (timed.empty()) return;
  for (const auto& [index, program] : timed) {
    programs.push_back(programAt(program, work));
  }
  compare::labelPrograms(programs);

  compare::Options options;
  options.runs = request.rounds;
  options.sizes = request.sizes;
  options.sandbox = request.sandbox;
  options.timeLimit = kTimedRunSeconds;
  // The counted runs are kept for the next roster with the same programs;
  // the rounds are never kept, as times are compared only within a run.
  options.cache = (request.folder / "kept").string();
  const auto comparison = compare::runRounds(programs, options, work);
  if (!comparison) {
    throw std::runtime_error("the timing against " + request.referenceName +
                             " could not run: " + comparison.error().message);
  }
  if (comparison->interrupted) {
    throw std::runtime_error("the timing against " + request.referenceName +
                             " was interrupted");
  }
  const std::vector<compare::AnalysedInput> inputs =
      compare::analyseInputs(comparison->inputs);
  const std::vector<compare::ProgramAnalysis>& analysis = inputs.at(0).analysis;
  for (size_t i = 0; i < timed.size(); ++i) {
    roster.rows[timed[i].first].times =
        timesOf(analysis.at(i + 1), request.sizes);
  }
}

}  // namespace roster
