// The builds of a roster: the body-free code of sortbench configured and
// built once into a base folder (./base, a CMake project of its own), and
// each submission's body built against it (./submission) into its
// program sortbench-<name>, timing twin and verdict, in a sandbox of its
// own (build_sandbox.h) under the limits of tools::SandboxLimits. Only
// what a body changes is compiled per submission: its body object and
// name object, then the links.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox_limits.h"

namespace roster {

struct BaseRequest {
  std::filesystem::path folder;
  bool sanitize = true;  // the check preset's sanitizers, on everything
  int jobs = 1;          // the build's parallel jobs
  std::function<void(std::string_view line)> say;  // progress lines
};

// Configures and builds the body-free code into folder once; a folder
// already built with the same request is used as it is. Throws
// std::runtime_error saying why (the build's last lines) where it cannot.
// Holds a lock on the folder while it builds, so that rosters started
// side by side build it once.
void buildBase(const BaseRequest& request);

// The copy of sortbench's sources (cmake/, src/, tools/) that the body-free
// code in base is built from, and every submission against it: inside the
// base, so that whoever reaches the base (user nobody, who runs a roster's
// tasks for root) reaches the sources too, and so that a base stays what
// it was built from while the source tree changes.
std::filesystem::path baseSources(const std::filesystem::path& base);

// Copies the sources into baseSources(request.folder) afresh; buildBase()
// does it before it configures. Throws std::filesystem::filesystem_error
// where it cannot.
void copySources(const BaseRequest& request);

// The arguments of cmake by which buildBase() configures request.folder,
// from the copy of the sources in it.
std::vector<std::string> baseConfigureArguments(const BaseRequest& request);

struct BuildRequest {
  std::filesystem::path base;        // buildBase's folder
  std::filesystem::path submission;  // folder holding the body and its headers
  std::string body;                  // the body's file name in it ("heap.cpp")
  std::string name;  // the submission's name, program sortbench-<name>
  std::filesystem::path folder;  // where to build (the task's build/)
  tools::SandboxLimits limits;   // for the compiler and linker
  double timeLimit = 0;          // wall seconds for the whole build; 0: none
  bool sandbox = true;
  int jobs = 1;  // parallel compiles and links within the build
};

struct BuildResult {
  enum class End {
    kBuilt,
    kDoesNotCompile,
    kStopped
  } end = End::kDoesNotCompile;
  std::vector<std::string>
      errors;  // the first error lines, paths relative to the submission
  std::string stopped;  // which limit stopped it: "memory limit (2 GiB)", ...
  std::string log;      // the whole output of the build
  std::filesystem::path program;  // the counted program, sortbench-<name>
  std::filesystem::path verdict;  // its verdict program
};

// Builds the submission's programs into request.folder (made when
// missing): configure and build in one sandbox, or without request.sandbox
// the same commands as they are. Throws std::runtime_error only where the
// build cannot be started at all (no bubblewrap, a sandbox this machine
// cannot make, a name that cannot be a program's); whatever the
// submission's code does is a result.
BuildResult buildSubmission(const BuildRequest& request);

// The folder holding sortbench's sources (cmake/, src/, tools/) for this
// roster program: installed beside it (<prefix>/share/sortbench), or the
// source tree it was built from.
std::filesystem::path sortbenchSources();

// What a build's log says of it, for buildSubmission() and its tests: the
// first error lines (at most kErrorLines, from the first line that
// reports an error, the build tools' own lines left out), with
// "<submission>/" taken out of every path.
inline constexpr size_t kErrorLines = 8;
std::vector<std::string> firstErrors(std::string_view log,
                                     const std::filesystem::path& submission);

// The limit that stopped a build, as a row says it ("memory limit
// (2 GiB)", "processor time limit (120 s)", "file size limit (256 MiB)",
// "process limit (64)"), from what the compiler, linker or build tool
// said of it on a line of its own in log, or anywhere in checks (the logs
// of the configure's checks, which hold nothing of the submission's); ""
// when none did, or the limit is not set.
std::string stoppingLimit(std::string_view log,
                          const tools::SandboxLimits& limits,
                          std::string_view checks = {});

// The words of the wall-time limit on a whole build: "time limit (60 s)".
std::string timeLimitWords(double seconds);

}  // namespace roster
