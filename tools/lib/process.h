// Running another program: found on PATH or by its path, in a folder of
// its own and a process group of its own, its outputs read up to a cap,
// stopped (with everything it started) at a time limit or when the user
// interrupts.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace tools {

// The executable file that name names: a path (when it holds a '/'), or a
// name looked up in PATH; "" when there is none.
std::string findProgram(const std::string& name);

struct ProcessRequest {
  std::string program;  // a path, as findProgram() gives it
  std::vector<std::string> args;
  std::filesystem::path folder;  // its working directory; "" for this one
  // Variables set in its environment on top of this one's, "NAME=value".
  std::vector<std::string> environment;
  // Standard output and standard error: read into the outcome, or sent to
  // /dev/null. Standard input is always /dev/null.
  bool captureOutput = true;
  bool captureErrors = true;
  // Each captured stream is read up to this many bytes; a program that
  // writes more is stopped (kTooMuchOutput).
  size_t outputCap = kReadCap;
  double timeLimit = 0;  // seconds; 0 for none
  // Called about five times a second while the program runs, with the
  // seconds it has run and its standard output so far.
  std::function<void(double seconds, std::string_view output)> progress;
  // Runs in the new process just before the program replaces it: the
  // last word on its descriptors, limits and user.
  std::function<void()> inChild;
};

struct ProcessOutcome {
  enum class End {
    kExited,
    kTimeLimit,
    kSignal,
    kInterrupted,
    kTooMuchOutput,
    kNotStarted
  };
  End end = End::kNotStarted;
  int status = 0;     // the exit status, when it exited
  int signal = 0;     // the signal that ended it, when one did
  std::string error;  // why it could not be started
  double wallSeconds = 0;
  std::string output;  // its standard output, when captured
  std::string errors;  // its standard error, when captured
};

// Runs request.program and returns when it has ended. Whatever ends it
// (the time limit, an interrupt, too much output) ends its whole process
// group, and so does its own end: nothing it started outlives it.
ProcessOutcome runProcess(const ProcessRequest& request);

// Runs the requests side by side, at most jobs at a time, and returns
// their outcomes in the same order; finished(index, outcome) is called as
// each ends, one call at a time. For runs that are not timed: they share
// the machine.
std::vector<ProcessOutcome> runProcesses(
    const std::vector<ProcessRequest>& requests, int jobs,
    const std::function<void(size_t, const ProcessOutcome&)>& finished);

// A started program whose outputs the caller reads itself: the pipes of
// its standard output and standard error (-1 where not captured).
struct StartedProcess {
  pid_t pid = -1;
  int output = -1;
  int errors = -1;
  std::string error;  // why it could not be started; pid is then -1
};

// Starts request.program as runProcess() does (its time limit, progress
// and cap are the caller's to keep); the caller closes the pipes and
// waits for the process.
StartedProcess startProcess(const ProcessRequest& request);

// "SIGSEGV (Segmentation fault)".
std::string signalName(int signal);

}  // namespace tools
