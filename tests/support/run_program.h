// Running a built program in a folder of its own and collecting what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"

namespace sbtest {

// A fresh folder under the temporary directory (TMPDIR or /tmp), removed
// with all its contents when the object goes; throws when it cannot be
// made.
class TempDir {
 public:
  TempDir();

  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  tools::TempFolder folder_;
};

// A folder kept from one run of the tests to the next, where every user
// can pass through the folders above it (user nobody, who runs a roster's
// tasks for root, must reach it): preferred itself when they all can, else
// a folder of the same name under the temporary directory, named for
// preferred, open to all as well.
std::filesystem::path reachableByAll(const std::filesystem::path& preferred);

// Where the program's standard output goes: a pipe read to its end, a pipe
// whose reader closes it after the first line, /dev/full, or nowhere.
enum class StdoutTarget { kCapture, kFirstLineOnly, kDevFull, kClosed };

struct RunOptions {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program's name
  std::filesystem::path workDir;  // the program's current directory
  StdoutTarget out = StdoutTarget::kCapture;
  // Resource limits of the program; 0 leaves a limit as it is.
  long stackLimitBytes = 0;
  long fileSizeLimitBytes = 0;
  long addressSpaceLimitBytes = 0;
  bool asUserNobody = false;  // drop root to uid/gid 65534 before exec
  bool emptyPath = false;     // run with a PATH that names no folder
  // Variables set in the program's environment, as "NAME=value".
  std::vector<std::string> environment;
  // A signal sent to the program this long after it started (0: none),
  // or, when signalAfterError is not empty, as soon as its standard error
  // holds that text.
  int signal = 0;
  int signalAfterMilliseconds = 0;
  std::string signalAfterError;
};

struct RunResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  std::string out;      // standard output, as far as it was read
  std::string err;      // standard error
};

// Runs options.program with options.args and waits for it.
RunResult runProgram(const RunOptions& options);

// Runs program with args in the folder dir and waits for it.
RunResult runIn(const std::filesystem::path& dir,
                const std::filesystem::path& program,
                std::vector<std::string> args = {});

// A tool run as a user runs it: in a working folder of its own, with a
// temporary folder (TMPDIR) of its own, so that what it leaves behind in
// either can be seen, and a cache home (XDG_CACHE_HOME) of its own, which
// no other test shares.
class ToolFolders {
 public:
  RunResult run(const std::filesystem::path& program,
                std::vector<std::string> args, RunOptions options = {}) const;
  const std::filesystem::path& dir() const { return dir_.path(); }
  const std::filesystem::path& tmp() const { return tmp_.path(); }
  const std::filesystem::path& cacheHome() const { return cache_.path(); }
  // Whether the tool left anything in its temporary folder but the names
  // given (a browser's profile, say).
  bool temporaryFilesLeft(const std::vector<std::string>& besides = {}) const;

 private:
  TempDir dir_;
  TempDir tmp_;
  TempDir cache_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// The lines of text, without their line feeds; a last line without a line
// feed counts as a line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace sbtest
