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

}  // namespace roster
