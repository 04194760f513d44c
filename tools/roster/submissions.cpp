#include "submissions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <system_error>

#include "files.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestName = 64;
constexpr std::array<std::string_view, 5> kHeaderExtensions{".h", ".hh", ".hpp",
                                                            ".hxx", ".inc"};
// A submission's file larger than this is not a sort body's.
constexpr size_t kLargestFile = size_t{4} << 20;

bool isHeader(const fs::path& path) {
  const std::string extension = path.extension().string();
  return std::find(kHeaderExtensions.begin(), kHeaderExtensions.end(),
                   extension) != kHeaderExtensions.end();
}

bool hidden(const fs::path& path) {
  return path.filename().string().starts_with(".");
}

// Appended piece by piece: GCC 12 takes "x" + a string for an overlap.
std::string quoted(const fs::path& path) {
  std::string text = "'";
  text += path.string();
  text += '\'';
  return text;
}

// The entries of folder, sorted by name.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path() < b.path(); });
  return entries;
}

// Whether folder is a submission in itself: no folders, one .cpp and only
// headers beside it, at least one.
bool singleSubmission(const fs::path& folder) {
  int bodies = 0;
  int headers = 0;
  for (const fs::directory_entry& entry : entriesOf(folder)) {
    if (hidden(entry.path())) continue;
    if (entry.symlink_status().type() == fs::file_type::directory) {
      return false;
    }
    if (entry.path().extension() == ".cpp") {
      ++bodies;
    } else if (isHeader(entry.path())) {
      ++headers;
    } else {
      return false;
    }
  }
  return bodies == 1 && headers > 0;
}

// The submission of folder: every regular file in it, the one .cpp the
// body; "" or why it is none.
std::string folderSubmission(const fs::path& folder, Submission& submission) {
  submission.name = folder.filename().string();
  submission.folder = folder;
  std::vector<std::string> bodies;
  for (auto it = fs::recursive_directory_iterator(folder);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), folder);
    if (hidden(it->path())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const fs::file_type type = it->symlink_status().type();
    if (type == fs::file_type::directory) continue;
    if (type != fs::file_type::regular) {
      return quoted(it->path()) +
             " is not a regular file (a submission "
             "holds files and folders alone)";
    }
    submission.files.push_back(relative.string());
    if (relative.extension() == ".cpp") bodies.push_back(relative.string());
  }
  std::sort(submission.files.begin(), submission.files.end());
  if (bodies.size() != 1) {
    return "the submission " + quoted(folder) + " holds " +
           (bodies.empty()
                ? std::string("no .cpp body")
                : std::to_string(bodies.size()) + " .cpp files, not one body");
  }
  submission.body = bodies.front();
  return "";
}

Submission fileSubmission(const fs::path& file) {
  Submission submission;
  submission.name = file.stem().string();
  submission.folder = file.parent_path();
  submission.body = file.filename().string();
  submission.files = {submission.body};
  return submission;
}

// The submissions of one path into found; "" or why not.
std::string findIn(const fs::path& given, std::vector<Submission>& found) {
  std::error_code error;
  const fs::path path = fs::absolute(given, error).lexically_normal();
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::regular && path.extension() == ".cpp") {
    found.push_back(fileSubmission(path));
    return "";
  }
  if (status.type() != fs::file_type::directory) {
    return quoted(given) + (fs::exists(status)
                                ? " is neither a .cpp body nor a folder"
                                : ": no such file or folder");
  }
  // A folder named "class/" is the folder class.
  const fs::path folder = path.filename().empty() ? path.parent_path() : path;
  if (singleSubmission(folder)) {
    Submission submission;
    if (std::string why = folderSubmission(folder, submission); !why.empty()) {
      return why;
    }
    found.push_back(std::move(submission));
    return "";
  }
  for (const fs::directory_entry& entry : entriesOf(folder)) {
    if (hidden(entry.path())) continue;
    const fs::file_type type = entry.symlink_status().type();
    if (type == fs::file_type::regular && entry.path().extension() == ".cpp") {
      found.push_back(fileSubmission(entry.path()));
    } else if (type == fs::file_type::directory) {
      Submission submission;
      if (std::string why = folderSubmission(entry.path(), submission);
          !why.empty()) {
        return why;
      }
      found.push_back(std::move(submission));
    }
  }
  return "";
}

}  // namespace

bool goodName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  const auto alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
  };
  if (!alphanumeric(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return alphanumeric(c) || c == '_' || c == '-' || c == '.';
  });
}

tools::Expected<std::vector<Submission>, std::string> findSubmissions(
    const std::vector<std::string>& paths) {
  std::vector<Submission> found;
  for (const std::string& path : paths) {
    try {
      if (std::string why = findIn(path, found); !why.empty()) {
        return tools::Unexpected{why};
      }
    } catch (const fs::filesystem_error& error) {
      return tools::Unexpected{quoted(error.path1()) + ": " +
                               error.code().message()};
    }
  }
  std::map<std::string, const Submission*> byName;
  for (const Submission& submission : found) {
    const fs::path where = submission.folder / submission.body;
    if (!goodName(submission.name)) {
      return tools::Unexpected{
          "the submission " + quoted(where) + " is named '" + submission.name +
          "', which cannot name a program: letters, digits, '_', '-' and "
          "'.' only, a letter or digit first, at most 64"};
    }
    const auto [other, added] = byName.emplace(submission.name, &submission);
    if (!added) {
      return tools::Unexpected{
          "two submissions are named '" + submission.name +
          "': " + quoted(other->second->folder / other->second->body) +
          " and " + quoted(where)};
    }
  }
  if (found.empty())
    return tools::Unexpected{std::string("no submission found")};
  return found;
}

std::string hash16(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(hash));
  return digits;
}

std::string submissionHash(const Submission& submission,
                           std::string_view salt) {
  // Each file as its path, its length and its bytes, so that no two sets
  // of files read alike.
  std::string all(salt);
  for (const std::string& file : submission.files) {
    std::string content;
    if (const std::string why =
            tools::readFile(submission.folder / file, content, kLargestFile);
        !why.empty()) {
      throw std::runtime_error("'" + (submission.folder / file).string() +
                               "': " + why);
    }
    all += "\n" + file + "\n" + std::to_string(content.size()) + "\n" + content;
  }
  return hash16(all);
}

}  // namespace roster
