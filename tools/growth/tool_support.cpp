/*
 * Gives the command-line tools their file and process plumbing on top of POSIX calls. The file
 * functions return an empty string for success and otherwise the reason, so callers test for
 * emptiness instead of catching exceptions. Two process-wide variables carry state: the signal
 * handler sets one for interrupted() to read, and flushStandardOutput() stores the first output
 * failure in the other for standardOutputWhole() to report. runTool() changes the signal handling
 * before it starts a tool's work, so that failed writes come back as errors the rest can report.
 */
#include "tool_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace growth {

namespace {

// A volatile sig_atomic_t is a type that a signal handler may portably write. Zero means that no
// signal has arrived, and nothing here resets it.
volatile std::sig_atomic_t interruptSignal = 0;

void noteInterrupt(int signal) { interruptSignal = signal; }

// The errno value of the first failed flush, or 0 while there has been none.
int standardOutputError = 0;

// Writes all of content to fd; returns "" or the system's reason.
std::string writeAll(int fd, std::string_view content) {
  // write() may accept only part of the data: if it takes 60 of 100 bytes, the next round offers
  // the other 40.
  while (!content.empty()) {
    const ssize_t wrote = write(fd, content.data(), content.size());
    // catchInterrupts() installs its handler without SA_RESTART, so a signal can end write()
    // before it wrote anything; trying again keeps the content whole.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return std::strerror(errno);
    content.remove_prefix(static_cast<size_t>(wrote));
  }
  return "";
}

}  // namespace

std::string readFileContent(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  // Cleared only once the file is open, so a failed open leaves the caller's string as it was.
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close() may change errno, so the reason is saved first.
      const int error = errno;
      close(fd);
      return std::strerror(error);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return "";
}

std::string writeNewFile(const std::filesystem::path& path,
                         std::string_view content) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  std::string error = writeAll(fd, content);
  // close() stands first in the condition so that it runs even after a failed write; its own error
  // counts only when there was no earlier one.
  if (close(fd) != 0 && error.empty()) return std::strerror(errno);
  return error;
}

std::string targetProblem(const std::filesystem::path& output) {
  std::error_code ec;
  const std::filesystem::file_status status =
      std::filesystem::symlink_status(output, ec);
  if (ec || !std::filesystem::exists(status) ||
      std::filesystem::is_regular_file(status)) {
    return "";
  }
  if (std::filesystem::is_symlink(status)) {
    return std::filesystem::is_directory(output, ec) ? "is a folder" : "";
  }
  return std::filesystem::is_directory(status) ? "is a folder"
                                               : "is not a regular file";
}

std::string replaceFile(const std::filesystem::path& output,
                        std::string_view content) {
  if (std::string problem = targetProblem(output); !problem.empty()) {
    return output.string() + " " + problem;
  }
  // The partial file lies beside output, so the rename stays within one file system. mkstemp()
  // replaces the X's in place, leaving the real name in partial.
  std::string partial = output.string() + ".partial-XXXXXX";
  const int fd = mkstemp(partial.data());
  if (fd < 0) {
    return "cannot write " + output.string() + ": " + std::strerror(errno);
  }
  // mkstemp() makes the file private; give it the usual mode.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so this second call puts it back. A mask of 022 gives
  // the file mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::string error = writeAll(fd, content);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  // Renaming comes after every write and the close have succeeded; until then output keeps its old
  // content.
  if (error.empty() && std::rename(partial.c_str(), output.c_str()) != 0) {
    error = std::strerror(errno);
  }
  if (error.empty()) return "";
  unlink(partial.c_str());
  return "cannot write " + output.string() + ": " + error;
}

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait returns EINTR
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

bool interrupted() { return interruptSignal != 0; }

void reportFailedWritesInsteadOfDying() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void flushStandardOutput() {
  std::cout.flush();
  if (standardOutputError == 0 && std::cout.fail()) {
    // EIO stands in when errno is 0, because a stored 0 would read as success.
    standardOutputError = errno != 0 ? errno : EIO;
  }
}

bool standardOutputWhole(std::string_view tool) {
  flushStandardOutput();
  if (standardOutputError == 0) return true;
  std::cerr << tool << ": cannot write standard output: "
            << std::strerror(standardOutputError) << "\n";
  return false;
}

int runTool(std::string_view tool, int (*run)(int, char**), int argc,
            char** argv) {
  reportFailedWritesInsteadOfDying();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << tool << ": " << e.what() << "\n";
    return kFailed;
  }
}

}  // namespace growth
