/*
 * Decides which submissions must be built and judged again, and fills the folders they run in.
 * planRoster hashes a submission's files together with resultSalt, so the folder's name changes
 * with what can change the result, and marks the task kept when that folder already holds a
 * readable result and the same files. prepareTask later works from that plan: it empties a task's
 * folder and fills it again, so calling it on a kept task discards the result. closedToNobody
 * checks separately whether the task user can reach a folder.
 */
#include "plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "files.h"
#include "key_lines.h"
#include "program.h"
#include "result_file.h"

namespace roster {

namespace {

namespace fs = std::filesystem;

// The compiler the builds use, as CMake finds it: CXX, or the system's.
std::string compilerName() {
  // An empty CXX counts as unset, so both give the same compiler line and the same keys.
  const char* cxx = std::getenv("CXX");
  return cxx != nullptr && *cxx != '\0' ? cxx : "c++";
}

// The roster program's own bytes, hashed once: a roster built from other
// sources builds its body-free code and judges its submissions afresh,
// though its version is the same.
const std::string& programIdentity() {
  static const std::string identity = [] {
    // tools::readFile returns an empty string on success and the reason otherwise. If the program
    // cannot be read, the word unknown takes the hash's place, and the keys then tell programs
    // apart by version alone.
    std::string bytes;
    constexpr size_t kLargestProgram = size_t{1} << 30;
    if (!tools::readFile("/proc/self/exe", bytes, kLargestProgram).empty()) {
      return std::string("unknown");
    }
    return hash16(bytes);
  }();
  return identity;
}

// A result that is missing, unreadable or does not parse counts as not whole, so its task is
// judged again instead of stopping the plan.
bool resultWhole(const fs::path& folder) {
  std::string text;
  if (!tools::readFile(folder / kResultFile, text).empty()) return false;
  return readResult(text).ok();
}

// Whether copy (a task's submission/) holds the submission's files as they
// are now, and nothing else: the same names and the same bytes. The hash
// that names a task's folder can be made to collide; this cannot.
bool sameFiles(const Submission& submission, const fs::path& copy) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(copy, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // symlink_status looks at the entry itself, so a link in the copy is not a regular file and
    // makes the copy differ, even if its target has the right bytes.
    const fs::file_type type = it->symlink_status().type();
    if (type == fs::file_type::directory) continue;
    if (type != fs::file_type::regular) return false;
    names.push_back(it->path().lexically_relative(copy).string());
  }
  // Both a copy folder that cannot be opened and a walk that breaks off halfway end the loop with
  // error set, so a partial list of names is not compared.
  if (error) return false;
  // A directory walk has no set order, so the names are sorted first. The comparison relies on
  // submission.files being in this same order, with paths relative to the submission's folder.
  std::sort(names.begin(), names.end());
  if (names != submission.files) return false;
  for (const std::string& file : submission.files) {
    std::string kept;
    std::string given;
    if (!readSubmissionFile(copy / file, kept).empty() ||
        !readSubmissionFile(submission.folder / file, given).empty() ||
        kept != given) {
      return false;
    }
  }
  return true;
}

// lchown changes a link itself and not its target, so nothing outside the folder changes owner.
// The folder is handled on its own because the iterator yields just what is inside it.
void ownAll(const fs::path& folder) {
  const auto own = [](const fs::path& path) {
    if (lchown(path.c_str(), kTaskUser, kTaskGroup) != 0) {
      throw std::runtime_error(
          "cannot give '" + path.string() + "' to user nobody: " +
          std::error_code(errno, std::generic_category()).message());
    }
  };
  own(folder);
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(folder)) {
    own(entry.path());
  }
}

}  // namespace

// A changed line gives each submission a new hash and so a new folder. An option that can change a
// result has to be added here, or results from before the change would be kept; jobs is absent
// because it sets just how many tasks run at once. With the default limits one line reads
// "memory-limit 2147483648", which is 2 << 30.
std::string resultSalt(const Options& options) {
  std::string salt = "sortbench " + std::string(program::kVersion) + " " +
                     programIdentity() + "\n";
  salt += "compiler " + compilerName() + "\n";
  salt += std::string("sanitize ") + (options.sanitize ? "yes" : "no") + "\n";
  salt += std::string("sandbox ") + (options.sandbox ? "yes" : "no") + "\n";
  salt += "time-limit " + secondsText(options.timeLimit) + "\n";
  salt += "memory-limit " + std::to_string(options.limits.memory) + "\n";
  salt += "cpu-limit " + std::to_string(options.limits.cpuSeconds) + "\n";
  salt += "file-size-limit " + std::to_string(options.limits.fileSize) + "\n";
  salt += "process-limit " + std::to_string(options.limits.processes) + "\n";
  salt += "max-n " + std::to_string(options.maxN) + "\n";
  salt += "seed " + options.seed + "\n";
  return salt;
}

// Limits, seed and max-n are left out, so runs that differ in those alone share one base folder.
std::string baseKey(bool sanitize) {
  return hash16("sortbench " + std::string(program::kVersion) + " " +
                programIdentity() + "\ncompiler " + compilerName() +
                "\nsanitize " + (sanitize ? "yes" : "no"));
}

Plan planRoster(const Options& options,
                const std::vector<Submission>& submissions) {
  Plan plan;
  plan.cache = fs::absolute(options.cache).lexically_normal();
  plan.base = plan.cache / ("base-" + baseKey(options.sanitize));
  const std::string salt = resultSalt(options);
  for (const Submission& submission : submissions) {
    PlannedTask task;
    task.submission = submission;
    task.hash = submissionHash(submission, salt);
    task.folder = plan.cache / "tasks" / (submission.name + "-" + task.hash);
    // The result is checked first, so the file-by-file comparison is skipped for a folder that has
    // no whole result.
    task.kept = resultWhole(task.folder) &&
                sameFiles(submission, task.folder / kSubmissionFolder);
    plan.tasks.push_back(std::move(task));
  }
  return plan;
}

TaskSettings taskSpec(const Options& options, const Plan& plan,
                      const PlannedTask& task) {
  TaskSettings settings;
  settings.name = task.submission.name;
  settings.body = task.submission.body;
  settings.base = plan.base.string();
  settings.sanitize = options.sanitize;
  settings.sandbox = options.sandbox;
  settings.timeLimit = options.timeLimit;
  settings.limits = options.limits;
  settings.maxN = options.maxN;
  settings.seed = options.seed;
  return settings;
}

// For /home/ann/work the first loop collects /home/ann/work, /home/ann, /home and /, and the
// second goes through them backwards, so the closed folder nearest the root is returned.
fs::path closedToNobody(const fs::path& folder) {
  fs::path path = fs::absolute(folder).lexically_normal();
  std::vector<fs::path> above;
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    above.push_back(at);
    // The parent of the root is the root itself, so without this break the loop would not end.
    if (at == at.root_path()) break;
  }
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    struct stat status {};
    if (stat(it->c_str(), &status) != 0) continue;  // made later, open
    // A folder of mode 0711 can be passed and one of mode 0750 cannot, unless the task user owns
    // it.
    if ((status.st_mode & S_IXOTH) == 0 && status.st_uid != kTaskUser) {
      return *it;
    }
  }
  return {};
}

void prepareTask(const Options& options, const Plan& plan,
                 const PlannedTask& task) {
  try {
    // Whatever an earlier attempt left goes first, so an old result or a file since removed from
    // the submission cannot be taken for part of this task.
    fs::remove_all(task.folder);
    fs::create_directories(task.folder / kSubmissionFolder);
    for (const std::string& file : task.submission.files) {
      const fs::path to = task.folder / kSubmissionFolder / file;
      fs::create_directories(to.parent_path());
      // Read as the hash read it, never through a link.
      std::string content;
      std::string why =
          readSubmissionFile(task.submission.folder / file, content);
      if (why.empty()) why = tools::writeNewFile(to, content);
      if (!why.empty()) {
        throw std::runtime_error(
            "cannot copy '" + (task.submission.folder / file).string() +
            "' into the task folder '" + task.folder.string() + "': " + why);
      }
    }
    if (const std::string why = tools::writeNewFile(
            task.folder / kTaskFile, taskText(taskSpec(options, plan, task)));
        !why.empty()) {
      throw std::runtime_error("cannot write the task file of '" +
                               task.submission.name + "': " + why);
    }
    // Ownership changes last, so that it covers the copies and the task file written above.
    // Without root the files stay with the user who runs the roster.
    if (geteuid() == 0) ownAll(task.folder);
  } catch (const fs::filesystem_error& error) {
    throw std::runtime_error("cannot make the task folder '" +
                             task.folder.string() +
                             "': " + error.code().message());
  }
}

}  // namespace roster
