// What counting costs, and what the compare tool costs. For each example
// at N = 2^20: the time of its counted program, of its timing twin and of
// a hand-written uncounted copy of the same sort (medians of interleaved
// runs, and of the ratios round by round), and their instructions in
// mySort(). Then sortbench-compare's wall time against the sum of the wall
// times of the runs it made. Prints rows of the benchmark table.
//
//   counting_cost <programs folder> <copies folder> <sortbench-compare>
//                 <example>...
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"
#include "run_data.h"
#include "statistics.h"
#include "sweep_format.h"

namespace {

namespace fs = std::filesystem;

// Interleaved rounds per example; each round runs all three in a rotating
// order.
constexpr int kRounds = 21;
// The goals.
constexpr double kTwinGoal = 1.02;
constexpr double kCompareGoal = 1.05;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "counting_cost: %s\n", what.c_str());
  std::exit(1);
}

// Runs program once in a new folder of scratch and returns the time that
// its console report gives for the largest size.
double largestSizeSeconds(const std::string& program,
                          tools::TempFolder& scratch) {
  tools::ProcessRequest request;
  request.program = program;
  request.folder = scratch.newFolder();
  request.captureErrors = false;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  fs::remove_all(request.folder);
  tools::ConsoleReport report;
  const std::optional<tools::ReadError> error =
      tools::readConsoleReport(outcome.output, program, {}, report);
  if (outcome.end != tools::ProcessOutcome::End::kExited || error ||
      report.passes.size() != sweep::kPasses) {
    fail(program + " did not run to the end" +
         (error ? ": " + error->text() : ""));
  }
  return report.passes.back().seconds;
}

// Instructions executed inside mySort() over one whole run, counted by
// callgrind; none when valgrind is not there.
std::optional<double> mySortInstructions(const std::string& program,
                                         const fs::path& folder) {
  fs::create_directory(folder);
  tools::ProcessRequest request;
  request.program = tools::findProgram("valgrind");
  request.args = {"--tool=callgrind", "--callgrind-out-file=/dev/null",
                  "--collect-atstart=no", "--toggle-collect=mySort*", program};
  request.folder = folder;
  request.captureOutput = false;
  if (request.program.empty()) return std::nullopt;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  const size_t at = outcome.errors.find("Collected : ");
  if (at == std::string::npos) return std::nullopt;
  return std::stod(outcome.errors.substr(at + 12));
}

std::string milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  return text;
}

const char* met(bool ok) { return ok ? "yes" : "**no**"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: counting_cost <programs folder> <copies folder> "
                 "<sortbench-compare> <example>...\n");
    return 2;
  }
  // Every run has a folder of its own as its working directory.
  const fs::path programs = fs::absolute(argv[1]);
  const fs::path copies = fs::absolute(argv[2]);
  const std::string compareTool = fs::absolute(argv[3]).string();
  const std::vector<std::string> examples(argv + 4, argv + argc);
  tools::TempFolder scratchFolder(tools::temporaryBase(), "sortbench-cost");
  if (!scratchFolder.error().empty()) fail(scratchFolder.error());
  const fs::path& scratch = scratchFolder.path();

  struct Variants {
    std::string counted, twin, copy;
  };
  std::vector<Variants> variants;
  for (const std::string& example : examples) {
    const std::string name = "sortbench-" + example;
    variants.push_back({(programs / name).string(),
                        (programs / "timing" / name).string(),
                        (copies / name).string()});
  }

  // The instructions first, all at once: callgrind counts the same
  // whatever else runs beside it.
  std::vector<std::array<std::optional<double>, 3>> instructions(
      variants.size());
  {
    std::vector<pid_t> children;
    for (size_t e = 0; e < variants.size(); ++e) {
      const std::array<std::string, 3> which{
          variants[e].counted, variants[e].twin, variants[e].copy};
      for (size_t v = 0; v < 3; ++v) {
        const fs::path folder = scratch / ("instructions-" + std::to_string(e) +
                                           "-" + std::to_string(v));
        const pid_t pid = fork();
        if (pid == 0) {
          const std::optional<double> counted =
              mySortInstructions(which[v], folder);
          std::FILE* out = std::fopen((folder / "count").c_str(), "w");
          if (out != nullptr && counted) std::fprintf(out, "%.0f\n", *counted);
          if (out != nullptr) std::fclose(out);
          std::_Exit(0);
        }
        children.push_back(pid);
      }
    }
    for (const pid_t pid : children) waitpid(pid, nullptr, 0);
    for (size_t e = 0; e < variants.size(); ++e) {
      for (size_t v = 0; v < 3; ++v) {
        std::string text;
        const fs::path count =
            scratch /
            ("instructions-" + std::to_string(e) + "-" + std::to_string(v)) /
            "count";
        if (tools::readFile(count, text).empty() && !text.empty()) {
          instructions[e][v] = std::stod(text);
        }
      }
    }
  }

  for (size_t e = 0; e < variants.size(); ++e) {
    const Variants& v = variants[e];
    std::vector<double> counted, twin, copy, twinRatio, countedRatio;
    for (int round = 0; round < kRounds; ++round) {
      double seconds[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        const int which = (i + round) % 3;
        const std::string& program = which == 0   ? v.counted
                                     : which == 1 ? v.twin
                                                  : v.copy;
        seconds[which] = largestSizeSeconds(program, scratchFolder);
      }
      counted.push_back(seconds[0]);
      twin.push_back(seconds[1]);
      copy.push_back(seconds[2]);
      twinRatio.push_back(seconds[1] / seconds[2]);
      countedRatio.push_back(seconds[0] / seconds[1]);
    }
    const double ratio = tools::median(twinRatio);
    std::printf(
        "| %s at N = 2^20: timing twin against a hand-written uncounted copy "
        "(medians of %d interleaved runs) | %s | %s (copy) | %.3f× | ≤ %.2f× "
        "| %s |\n",
        examples[e].c_str(), kRounds, milliseconds(tools::median(twin)).c_str(),
        milliseconds(tools::median(copy)).c_str(), ratio, kTwinGoal,
        met(ratio <= kTwinGoal));
    std::printf(
        "| %s at N = 2^20: counted program against its timing twin (what "
        "counting costs) | %s | %s (twin) | %.3f× | | |\n",
        examples[e].c_str(), milliseconds(tools::median(counted)).c_str(),
        milliseconds(tools::median(twin)).c_str(), tools::median(countedRatio));
    if (instructions[e][0] && instructions[e][1] && instructions[e][2]) {
      std::printf(
          "| %s: instructions in mySort over a whole run (callgrind), counted "
          "/ twin / copy | %.0f / %.0f | %.0f (copy) | %.4f× (twin / copy) | "
          "| |\n",
          examples[e].c_str(), *instructions[e][0], *instructions[e][1],
          *instructions[e][2], *instructions[e][1] / *instructions[e][2]);
    }
  }

  // sortbench-compare on all the examples: its wall time against the wall
  // times of its runs, which it reports itself.
  std::vector<std::string> args;
  for (const Variants& v : variants) args.push_back(v.counted);
  tools::ProcessRequest request;
  request.program = compareTool;
  request.args = args;
  request.folder = scratchFolder.newFolder();
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  int runs = 0;
  double runSeconds = 0;
  double took = 0;
  // Its last line: "<runs> runs took <seconds> s of the <seconds> s ...".
  const size_t at = outcome.output.size() < 2
                        ? std::string::npos
                        : outcome.output.rfind('\n', outcome.output.size() - 2);
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0 || at == std::string::npos ||
      std::sscanf(outcome.output.c_str() + at + 1,
                  "%d runs took %lf s of the %lf s", &runs, &runSeconds,
                  &took) != 3) {
    fail("sortbench-compare did not run to the end: " + outcome.errors);
  }
  const double wall = outcome.wallSeconds;
  std::printf(
      "| sortbench-compare on the %zu examples (10 timing runs each): its "
      "wall time against the sum of its %d runs' | %.2f s | %.2f s (runs) | "
      "%.3f× | ≤ %.2f× | %s |\n",
      variants.size(), runs, wall, runSeconds, wall / runSeconds, kCompareGoal,
      met(wall / runSeconds <= kCompareGoal));
  return 0;
}
