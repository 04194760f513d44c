/*
 * Reads, creates and replaces files through POSIX calls, and manages temporary folders. Most
 * functions return an empty string for success and a reason otherwise, so callers can add their
 * own context. writeNewFile and replaceFile share writeAll, and both also check close().
 * replaceFile first asks targetProblem, then writes a sibling file and renames it, so output
 * changes only in the last step.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Writes all of content to fd; returns "" or the system's reason.
std::string writeAll(int fd, std::string_view content) {
  // write() may accept only part of the data, so the written part is dropped and the rest is tried
  // again. A call interrupted by a signal is simply repeated.
  while (!content.empty()) {
    const ssize_t wrote = write(fd, content.data(), content.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return std::strerror(errno);
    content.remove_prefix(static_cast<size_t>(wrote));
  }
  return "";
}

}  // namespace

std::string sizeName(size_t bytes) {
  // Only whole mebibytes are shortened: 16777216 gives "16 MiB", but 1048577 gives "1048577
  // bytes".
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

std::string readFile(const fs::path& path, std::string& content, size_t cap) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char buffer[65536];
  std::string error;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      break;
    }
    if (got == 0) break;
    // The check comes before the append, so content never grows past cap. A file of exactly cap
    // bytes is accepted.
    if (content.size() + static_cast<size_t>(got) > cap) {
      error = "larger than " + sizeName(cap) +
              ", more than a sortbench program writes";
      break;
    }
    content.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (!error.empty()) content.clear();
  return error;
}

std::string writeNewFile(const fs::path& path, std::string_view content) {
  // O_EXCL makes the call fail if anything already has this name, even a dangling link. After a
  // failed write the new file stays on disk.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  std::string error = writeAll(fd, content);
  if (close(fd) != 0 && error.empty()) return std::strerror(errno);
  return error;
}

std::string targetProblem(const fs::path& output) {
  std::error_code ec;
  // symlink_status() does not follow links, so a dangling link counts as existing and is handled
  // below.
  const fs::file_status status = fs::symlink_status(output, ec);
  if (ec || !fs::exists(status)) {
    const fs::path folder = output.parent_path();
    // An empty parent means the current folder, which needs no check.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      return "cannot be written: its folder " + folder.string() +
             " does not exist";
    }
    return "";
  }
  if (fs::is_regular_file(status)) return "";
  if (fs::is_symlink(status)) {
    return fs::is_directory(output, ec) ? "is a folder" : "";
  }
  return fs::is_directory(status) ? "is a folder" : "is not a regular file";
}

std::string replaceFile(const fs::path& output, std::string_view content) {
  if (std::string problem = targetProblem(output); !problem.empty()) {
    return output.string() + " " + problem;
  }
  // The file lies beside output because rename() cannot cross file systems. mkstemp() fills in the
  // X's in place, so partial then holds the real name.
  std::string partial = output.string() + ".partial-XXXXXX";
  const int fd = mkstemp(partial.data());
  if (fd < 0) {
    return "cannot write " + output.string() + ": " + std::strerror(errno);
  }
  // mkstemp() makes the file private; give it the usual mode.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file gets mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::string error = writeAll(fd, content);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  // The rename waits until writing and closing have succeeded. If output is a symbolic link, the
  // link itself is replaced and not its target.
  if (error.empty() && std::rename(partial.c_str(), output.c_str()) != 0) {
    error = std::strerror(errno);
  }
  if (error.empty()) return "";
  unlink(partial.c_str());
  return "cannot write " + output.string() + ": " + error;
}

bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  // A link that does not resolve yet, or a file not made yet: where it
  // would be.
  const auto place = [](const fs::path& p) {
    std::error_code ignored;
    const fs::path normal = fs::weakly_canonical(fs::absolute(p), ignored);
    return ignored ? fs::absolute(p).lexically_normal() : normal;
  };
  return place(a) == place(b);
}

TempFolder::TempFolder(const fs::path& base, std::string_view prefix) {
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot create a temporary folder in " + base.string() + ": " +
             std::strerror(errno);
    return;
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // path_ is empty when the constructor failed, and then there is nothing to remove.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

fs::path TempFolder::newFolder() {
  fs::path folder = path_ / std::to_string(++folders_);
  // This overload throws if the folder cannot be created, unlike the functions here that return a
  // reason.
  fs::create_directory(folder);
  return folder;
}

fs::path temporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as not set.
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace tools
