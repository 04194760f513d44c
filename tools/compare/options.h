// The command line of sortbench-compare.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace compare {

inline constexpr const char* kTool = "sortbench-compare";

// --explain simulates caches and branches at the sizes up to this one, the
// sweep's largest (the larger ones of --sizes count instructions alone):
// the two runs of a heapsort's twin at N = 2^20 take about 2.7 s here, the
// sweep's sizes of the five examples about a minute in all.
inline constexpr int64_t kLargestExplained = int64_t{1} << 20;

struct Options {
  std::vector<std::string> programs;
  int runs = 0;               // rounds; 0 for as many as fit (adaptive)
  int samples = 30;           // samples of a size in each, at the most
  double sizeSeconds = 0.01;  // enough samples of a size after this long
  bool instructions = false;  // count instructions under cachegrind too
  // and simulate its caches and branches there (which --explain implies),
  // at the sizes up to kLargestExplained
  bool explain = false;
  double timeLimit = 0;  // seconds per run; 0 for none
  std::string csv;       // "" for no CSV
  std::string chart;     // "" for no chart
  std::string json;      // "" for no JSON (Google Benchmark's format)
  std::string html;      // "" for no HTML page
  // Where counted runs and verdicts are kept between comparisons; "" for
  // nowhere (--no-cache).
  std::string cache;
  // Whether the programs' bodies run sandboxed (false: --no-sandbox).
  bool sandbox = true;
  // The inputs to compare on, by name: the sweep's own by default.
  std::vector<std::string> inputs{"random"};
  // The sizes compared: the sweep's, or those of --sizes, from --min-n to
  // --max-n.
  std::vector<int64_t> sizes;
};

// Without -r, the rounds are chosen after the first: as many as fit in
// about kRoundsSeconds, from the fewest that a pair's pooled test is made
// with (fewestRuns) to a few more than the table's tests of each size need
// (mostRuns). When even the fewest do not fit, the tests win over the time,
// and the tool says how long the rounds will take. The counted runs and
// verdicts come after them, unless they were kept. 24 s leaves a
// comparison of five programs whose runs were kept some room below 30 s on
// a busy machine.
inline constexpr double kRoundsSeconds = 24;
int fewestRuns(size_t programs, size_t sizes);
int mostRuns(size_t programs, size_t sizes);

// Reads the command line into options, and checks now what would make an
// output fail after the runs (its folder missing, no gnuplot to draw).
// Returns the status to exit with when the tool is done with it (help,
// version, a usage error, already said), else none.
std::optional<int> parseOptions(int argc, char** argv, Options& options);

}  // namespace compare
