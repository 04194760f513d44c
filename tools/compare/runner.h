// One run of a program in a folder of its own: its outputs collected, its
// wall time measured, stopped at a time limit or when the user interrupts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace compare {

struct RunRequest {
  std::string program;
  std::vector<std::string> args;
  std::filesystem::path folder;  // existing and empty: the working directory
  double timeLimit = 0;          // seconds; 0 for none
  // Called about five times a second while the program runs, with the
  // seconds it has run so far and its standard output so far.
  std::function<void(double seconds, const std::string& output)> progress;
};

struct RunOutcome {
  enum class End { kExited, kTimeLimit, kSignal, kInterrupted, kNotStarted };
  End end = End::kNotStarted;
  int status = 0;     // the exit status, when it exited
  int signal = 0;     // the signal that ended it, when one did
  std::string error;  // why it could not be started
  double wallSeconds = 0;
  std::string output;  // its standard output
  std::string errors;  // its standard error
  std::string data;    // the data.csv it wrote in its folder, if any
};

// Runs request.program with request.args in request.folder, standard output
// and standard error going to files there. Returns when it has ended.
RunOutcome runInFolder(const RunRequest& request);

// "SIGSEGV (Segmentation fault)".
std::string signalName(int signal);

}  // namespace compare
