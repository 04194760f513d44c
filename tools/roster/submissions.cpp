/*
 * Turns the paths given into a checked list of submissions, and reads and hashes their files.
 * findSubmissions() runs each path through findIn(), which tells links, files and folders apart
 * and gathers in one Finding what is taken and what is left out; names are judged only once every
 * path is in. A reason travels up as text, "" meaning success, and an exception from walking a
 * folder becomes findSubmissions()'s error. submissionHash() needs a filled Submission: it reads
 * the relative paths listed there, in their order, through readSubmissionFile().
 */
#include "submissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>

namespace roster {

namespace {

namespace fs = std::filesystem;

// The message for a refused name in findSubmissions() spells this number out, so the two change
// together.
constexpr size_t kLongestName = 64;
// Compared exactly, with the dot that extension() keeps: ".H" is no header here.
constexpr std::array<std::string_view, 5> kHeaderExtensions{".h", ".hh", ".hpp",
                                                            ".hxx", ".inc"};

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
  // A directory iterator's order is unspecified; sorting gives the same submissions in the same
  // order on each run.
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
    // Hidden entries count for nothing, so an editor's dot file does not change how the folder is
    // read.
    if (hidden(entry.path())) continue;
    // A link is judged by its extension alone here; folderSubmission() then refuses the folder
    // that holds it.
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
  // A lone .cpp is not enough: "class" with only heap.cpp is a folder of submissions and yields
  // "heap", while heap.cpp beside heap.h yields one submission named "class".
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
    const fs::path relative = it->path().lexically_relative(folder);
    if (hidden(it->path())) {
      // Passing over the entry does not keep the iterator from descending into it; this does.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const fs::file_type type = it->symlink_status().type();
    // Nothing to record: the walk enters the folder by itself, and its files follow with paths
    // such as "sub/part.h".
    if (type == fs::file_type::directory) continue;
    if (type == fs::file_type::symlink) {
      return "it holds a symbolic link, " + quoted(relative);
    }
    if (type != fs::file_type::regular) {
      return quoted(relative) +
             " is not a regular file (a submission "
             "holds files and folders alone)";
    }
    submission.files.push_back(relative.string());
    if (relative.extension() == ".cpp") bodies.push_back(relative.string());
  }
  // The walk's order is unspecified and submissionHash() reads the files in this order, so without
  // the sort equal files could hash differently.
  std::sort(submission.files.begin(), submission.files.end());
  // Bodies in subfolders count too: "heap.cpp" and "old/heap.cpp" give "it holds 2 .cpp files, not
  // one body".
  if (bodies.size() != 1) {
    return "it holds " + (bodies.empty() ? std::string("no .cpp body")
                                         : std::to_string(bodies.size()) +
                                               " .cpp files, not one body");
  }
  submission.body = bodies.front();
  return "";
}

// Takes the file alone, whatever lies beside it: "class/heap.cpp" becomes name "heap", folder
// "class" and the single file "heap.cpp".
Submission fileSubmission(const fs::path& file) {
  Submission submission;
  submission.name = file.stem().string();
  submission.folder = file.parent_path();
  submission.body = file.filename().string();
  submission.files = {submission.body};
  return submission;
}

// Where the submissions of the paths go: the ones found, and a line for
// each left out, saying why.
struct Finding {
  std::vector<Submission> found;
  std::vector<std::string> skipped;
  void skip(const fs::path& path, const std::string& why) {
    skipped.push_back("skipped " + quoted(path) + ": " + why);
  }
  // A folder's submission, or the line that says why it is none.
  void addFolder(const fs::path& folder, const fs::path& given) {
    Submission submission;
    if (std::string why = folderSubmission(folder, submission); !why.empty()) {
      skip(given, why);
      return;
    }
    found.push_back(std::move(submission));
  }
};

// The submissions of one path into finding; "" or why not. A symbolic
// link is never followed: it is skipped, given or in a class folder.
std::string findIn(const std::string& given, Finding& finding) {
  std::error_code error;
  // Made absolute and normal, "." gets its folder's real name, which a submission can carry, and
  // one file reached by two spellings compares equal.
  const fs::path path = fs::absolute(given, error).lexically_normal();
  // A folder named "class/" is the folder class.
  const fs::path named = path.filename().empty() ? path.parent_path() : path;
  // Without its trailing slash a link is seen as itself; "class/" would be resolved to the folder
  // behind it. A missing path sets the status, not an exception, and is answered below.
  const fs::file_status status = fs::symlink_status(named, error);
  if (status.type() == fs::file_type::symlink) {
    finding.skip(given, "a symbolic link");
    return "";
  }
  if (status.type() == fs::file_type::regular && named.extension() == ".cpp") {
    finding.found.push_back(fileSubmission(named));
    return "";
  }
  if (status.type() != fs::file_type::directory) {
    return quoted(fs::path(given)) +
           (fs::exists(status) ? " is neither a .cpp body nor a folder"
                               : ": no such file or folder");
  }
  if (singleSubmission(named)) {
    finding.addFolder(named, given);
    return "";
  }
  for (const fs::directory_entry& entry : entriesOf(named)) {
    if (hidden(entry.path())) continue;
    // Skip lines show the path as the user gave it, while the submission keeps the absolute one.
    const fs::path shown = fs::path(given) / entry.path().filename();
    const fs::file_type type = entry.symlink_status().type();
    if (type == fs::file_type::symlink) {
      finding.skip(shown, "a symbolic link");
    } else if (type == fs::file_type::regular &&
               entry.path().extension() == ".cpp") {
      finding.found.push_back(fileSubmission(entry.path()));
    } else if (type == fs::file_type::directory) {
      // A class folder is opened one level deep: a folder inside it is one submission or is
      // skipped, never a further class.
      finding.addFolder(entry.path(), shown);
    }
  }
  return "";
}

}  // namespace

bool goodName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  // Plain ranges keep the test to ASCII whatever the locale.
  const auto alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
  };
  // Refuses names such as "-O2" or "..", though the characters themselves are allowed further on.
  if (!alphanumeric(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return alphanumeric(c) || c == '_' || c == '-' || c == '.';
  });
}

tools::Expected<std::vector<Submission>, std::string> findSubmissions(
    const std::vector<std::string>& paths, std::vector<std::string>& skipped) {
  Finding finding;
  for (const std::string& path : paths) {
    try {
      if (std::string why = findIn(path, finding); !why.empty()) {
        return tools::Unexpected{why};
      }
    } catch (const fs::filesystem_error& error) {
      return tools::Unexpected{quoted(error.path1()) + ": " +
                               error.code().message()};
    }
  }
  std::vector<Submission> found;
  std::map<std::string, const Submission*> byName;
  for (Submission& submission : finding.found) {
    const fs::path where = submission.folder / submission.body;
    // Tested before the name is entered, so two submissions with the same bad name are two skip
    // lines, not a clash.
    if (!goodName(submission.name)) {
      finding.skip(where,
                   "its name '" + submission.name +
                       "' cannot name a program: letters, digits, '_', '-' "
                       "and '.' only, a letter or digit first, at most 64");
      continue;
    }
    // The map points into finding.found, which must neither grow nor be moved from while it is in
    // use; hence the separate loop that moves the good ones out.
    const auto [other, added] = byName.emplace(submission.name, &submission);
    if (!added) {
      const fs::path first = other->second->folder / other->second->body;
      // Happens when a path is repeated, or when a folder and a .cpp that it yielded are both
      // given.
      if (first == where) {
        return tools::Unexpected{quoted(where) + " is given twice"};
      }
      return tools::Unexpected{"two submissions are named '" + submission.name +
                               "': " + quoted(first) + " and " + quoted(where)};
    }
  }
  for (Submission& submission : finding.found) {
    if (goodName(submission.name)) found.push_back(std::move(submission));
  }
  // Reached only without a clash or a bad path: on those errors the caller's list stays as it was.
  skipped = std::move(finding.skipped);
  if (found.empty()) {
    return tools::Unexpected{std::string(skipped.empty()
                                             ? "no submission found"
                                             : "no submission left to grade")};
  }
  return found;
}

std::string readSubmissionFile(const fs::path& path, std::string& content) {
  content.clear();
  // O_NONBLOCK: a fifo put in a file's place does not hold the roster.
  const int fd = open(
      path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return errno == ELOOP ? std::string("a symbolic link")
                          : std::string(std::strerror(errno));
  }
  std::string error;
  struct stat status {};
  // Asks the open descriptor, not the path, so the type is that of the very file read below.
  if (fstat(fd, &status) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
  }
  char buffer[65536];
  while (error.empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
    } else if (got == 0) {
      break;
    } else if (content.size() + static_cast<size_t>(got) >
               kLargestSubmissionFile) {
      error = "larger than " + std::to_string(kLargestSubmissionFile >> 20) +
              " MiB, more than a sort body's";
    } else {
      content.append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  // A failure midway leaves no partial content for the caller.
  if (!error.empty()) content.clear();
  return error;
}

std::string hash16(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would otherwise extend to 64 bits and flip the
    // upper ones, giving another hash. The product wraps modulo 2^64, as the algorithm wants.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[17];
  // Padded with zeros, so the text is 16 digits for small values too; the 17th char is the
  // terminator.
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
            readSubmissionFile(submission.folder / file, content);
        !why.empty()) {
      throw std::runtime_error("'" + (submission.folder / file).string() +
                               "': " + why);
    }
    // A file "a.h" holding "x" adds "\na.h\n1\nx". Paths are relative to the folder, so moving or
    // renaming the folder leaves this part unchanged.
    all += "\n" + file + "\n" + std::to_string(content.size()) + "\n" + content;
  }
  return hash16(all);
}

}  // namespace roster
