// Files as the tools read and write them: whole files read up to a cap,
// new files written with every write checked, outputs replaced whole or
// not at all, output paths checked against the inputs before any work, and
// temporary folders that remove themselves.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tools {

// More than this is not what a sortbench program writes, and is refused
// rather than held in memory.
inline constexpr size_t kReadCap = size_t{16} << 20;

// Reads the file at path into content, at most cap bytes; returns "" or
// the reason ("No such file or directory", "more than 16 MiB").
[[nodiscard]] std::string readFile(const std::filesystem::path& path,
                                   std::string& content, size_t cap = kReadCap);

// "16 MiB": a cap as the messages name it.
std::string sizeName(size_t bytes);

// Writes content to a new file at path (which must not exist); returns ""
// or the system's reason.
[[nodiscard]] std::string writeNewFile(const std::filesystem::path& path,
                                       std::string_view content);

// Why a file cannot be written at output by replacing it ("is a folder",
// "is not a regular file", "cannot be written: its folder x does not
// exist"), or "" when it can: output does not exist in a folder that does,
// or is a regular file or a symbolic link, which the new file replaces.
std::string targetProblem(const std::filesystem::path& output);

// Writes content to output whole or not at all: into a new file beside it,
// renamed onto output at the end. Returns "" or the reason.
[[nodiscard]] std::string replaceFile(const std::filesystem::path& output,
                                      std::string_view content);

// Whether a and b name the same file: the same existing file by any path
// or link, or, when neither exists yet, the same place once made absolute
// and normal.
bool samePlace(const std::filesystem::path& a, const std::filesystem::path& b);

// A new, private folder that is removed with all it holds when the object
// goes.
class TempFolder {
 public:
  // Creates "<base>/<prefix>-XXXXXX"; on failure error() says why.
  TempFolder(const std::filesystem::path& base, std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

  // A new, empty folder inside it: "1", "2", and so on.
  std::filesystem::path newFolder();

 private:
  std::filesystem::path path_;
  std::string error_;
  int folders_ = 0;
};

// TMPDIR, or /tmp when it is not set.
std::filesystem::path temporaryBase();

}  // namespace tools
