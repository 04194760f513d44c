// The command line of sortbench-compare.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace compare {

inline constexpr const char* kTool = "sortbench-compare";

struct Options {
  std::vector<std::string> programs;
  int runs = 10;         // timing runs per program
  double timeLimit = 0;  // seconds per run; 0 for none
  std::string csv;       // "" for no CSV
  std::string chart;     // "" for no chart
};

// Reads the command line into options, and checks now what would make an
// output fail after the runs (its folder missing, no gnuplot to draw).
// Returns the status to exit with when the tool is done with it (help,
// version, a usage error, already said), else none.
std::optional<int> parseOptions(int argc, char** argv, Options& options);

}  // namespace compare
