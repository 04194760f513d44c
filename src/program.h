// The manners every sortbench program shares, the harness and the tools
// alike: its name as it was started, the version, the exit statuses,
// standard descriptors that are always open, writes that fail instead of
// killing the program, and a standard output whose first failure is kept
// and said. On the C library's streams alone (std::cout writes through
// stdout, with which it stays synchronised), so that the harness starts
// without the iostreams.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace program {

// The project's version, which every program's --version names.
inline constexpr std::string_view kVersion = SORTBENCH_VERSION;

// The program's name in its messages: the file name it was started by.
inline std::string& name() {
  static std::string started = "sortbench";
  return started;
}

// The reason of the first failed write to standard output, 0 while none
// failed; and whether it has been said.
inline int standardOutputError = 0;
inline bool standardOutputReported = false;

// Sets up what every program needs before its work: its name from argv[0];
// descriptors 0, 1 and 2 open (a closed one gets /dev/null, read-only, on
// which writes fail as on a closed descriptor, and no file the program
// opens takes its place); and SIGPIPE and SIGXFSZ ignored, so that a
// reader that closes the pipe, or a file size limit, makes a write fail
// and be reported instead of killing the program.
inline void start(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
    const std::string_view path = argv[0];
    name() = path.substr(path.find_last_of('/') + 1);
  }
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor, which is fd itself here.
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDONLY);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Keeps in firstError the system's reason for the first failure of out; 0
// while out has not failed. Called right after every write sequence to
// out, before anything else can overwrite errno.
inline void noteFailure(std::FILE* out, int& firstError) {
  if (firstError == 0 && std::ferror(out) != 0) {
    firstError = errno != 0 ? errno : EIO;
  }
}

// Writes text to out, as it is.
inline void put(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// Ends a line of out: a line feed, then a flush.
inline void endLine(std::FILE* out) {
  std::fputc('\n', out);
  std::fflush(out);
}

// Writes "<program>: <message>" and a line feed to standard error.
inline void say(std::string_view message) {
  std::string line = name();
  line.append(": ").append(message).push_back('\n');
  put(stderr, line);
  std::fflush(stderr);
}

// Flushes standard output, keeping the reason of its first failure.
inline void flushStandardOutput() {
  std::fflush(stdout);
  noteFailure(stdout, standardOutputError);
}

// How the message of a lost output starts, after "<program>: ".
inline constexpr std::string_view kCannotWrite = "cannot write ";

// Writes "<program>: cannot write <what>: <reason>" to standard error when
// error says that an output was lost; returns whether it did.
inline bool reportLostOutput(std::string_view what, int error) {
  if (error == 0) return false;
  say(std::string(kCannotWrite) + std::string(what) + ": " +
      std::strerror(error));
  return true;
}

// Flushes standard output; when a write to it has failed, says so once on
// standard error and returns false.
inline bool standardOutputWhole() {
  flushStandardOutput();
  if (standardOutputError == 0) return true;
  if (!standardOutputReported) {
    reportLostOutput("standard output", standardOutputError);
    standardOutputReported = true;
  }
  return false;
}

}  // namespace program
