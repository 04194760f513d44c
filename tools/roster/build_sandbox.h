// The sandbox of a submission's build: bubblewrap's own namespaces (no
// network, its own processes, dying with the roster), the system's
// programs read-only, sortbench's sources, the base folder and the
// submission read-only at their own paths, the build folder writable at
// its own path (HOME and TMPDIR inside it), and nothing else of the file
// system: no /etc, no home folder, no other submission, no output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace roster {

struct BuildSandbox {
  std::filesystem::path sources;     // sortbench's: its cmake/, src/, tools/
  std::filesystem::path base;        // the body-free build
  std::filesystem::path submission;  // the body and its headers
  std::filesystem::path folder;      // the build folder, the only one written
  int infoFd = -1;  // where bubblewrap says its first process, or -1
};

// The environment of a build, sandboxed or not: PATH of the system's
// programs, HOME and TMPDIR in the build folder, the C locale (so that
// the compiler's words are the ones read), as "NAME=value".
std::vector<std::string> buildEnvironment(const std::filesystem::path& folder);

// bubblewrap's arguments (bwrap first) for the sandbox, up to and with
// "--", after which the command follows: what runs in it at the build
// folder, with buildEnvironment() alone.
std::vector<std::string> buildSandboxArguments(const std::string& bwrap,
                                               const BuildSandbox& sandbox);

// The sandbox's first process, whose end ends every process in it: learnt
// from what bubblewrap writes to infoFd() once the sandbox stands, held
// as a pidfd (so that no other process that later takes its number is
// signalled), and ended and waited for by end(), so that nothing of the
// sandbox outlives the build, however its bubblewrap was stopped.
class SandboxWatch {
 public:
  SandboxWatch();  // throws std::runtime_error where it cannot make a pipe
  ~SandboxWatch();
  SandboxWatch(const SandboxWatch&) = delete;
  SandboxWatch& operator=(const SandboxWatch&) = delete;

  // The descriptor to name in --info-fd, which inChild() leaves open
  // across the exec of bubblewrap (it calls nothing but fcntl()).
  int infoFd() const { return write_; }
  void inChild() const;
  // Reads what bubblewrap said so far and takes hold of the first
  // process, once: while the sandbox runs, and again after its end.
  void look();
  // Ends the first process, with it the whole sandbox, and waits (at
  // most kEndWait seconds) until it has ended.
  void end();

 private:
  int read_ = -1;
  int write_ = -1;
  int first_ = -1;  // pidfd of the sandbox's first process
  bool looked_ = false;
  std::string said_;
};

// How long end() waits for a sandbox to end after SIGKILL.
inline constexpr int kEndWait = 30;

}  // namespace roster
