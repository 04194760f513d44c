// What the tools share besides the run readers: whole files read and
// written with every write checked, output paths that are safe to replace,
// interrupts that stop work cleanly, and a checked standard output.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace growth {

// The tools' exit statuses besides 0.
inline constexpr int kFailed = 1;     // an output was lost
inline constexpr int kBadInput = 2;   // bad usage or input
inline constexpr int kStopped = 130;  // interrupted

// Reads the file at path into content; returns "" or the system's reason.
[[nodiscard]] std::string readFileContent(const std::string& path,
                                          std::string& content);

// Writes content to a new file at path (which must not exist); returns ""
// or the system's reason.
[[nodiscard]] std::string writeNewFile(const std::filesystem::path& path,
                                       std::string_view content);

// Why a file cannot be written at output by replacing it ("is a folder",
// "is not a regular file"), or "" when it can: output does not exist, or is
// a regular file or a symbolic link, which the new file replaces.
std::string targetProblem(const std::filesystem::path& output);

// Writes content to output whole or not at all: into a new file beside it,
// renamed onto output at the end. Returns "" or the reason.
[[nodiscard]] std::string replaceFile(const std::filesystem::path& output,
                                      std::string_view content);

// From now on SIGINT, SIGTERM and SIGHUP only set a flag, which
// interrupted() reads; the work in progress then stops at the next
// opportunity, removing its temporary files. Waits that the signal
// interrupts return EINTR.
void catchInterrupts();
bool interrupted();

// Ignores SIGPIPE and SIGXFSZ, so that a reader closing the pipe or a file
// size limit makes a write fail (and be reported) instead of killing the
// tool or a program it runs.
void reportFailedWritesInsteadOfDying();

// Flushes standard output, keeping the reason of its first failure.
void flushStandardOutput();

// Flushes standard output; when a write to it has failed, says so on
// standard error as "<tool>: cannot write standard output: <reason>" and
// returns false.
bool standardOutputWhole(std::string_view tool);

// Runs a tool's work, run(argc, argv), after
// reportFailedWritesInsteadOfDying(); an exception that escapes it is
// reported as "<tool>: <what>" with status kFailed. Returns the status.
int runTool(std::string_view tool, int (*run)(int, char**), int argc,
            char** argv);

}  // namespace growth
