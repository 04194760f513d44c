#include "build.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "build_sandbox.h"
#include "process.h"
#include "runner_start.h"

namespace roster {

namespace fs = std::filesystem;

namespace {

// The build type of every roster build: the check preset's (optimised,
// with debug information, so that a sanitizer's report names lines).
constexpr const char* kBuildType = "RelWithDebInfo";
// The file a built base folder holds, saying what it was built for; a
// request that says the same finds the base built.
constexpr const char* kBaseStamp = "base-built";
// The file that the base's configure writes for the submissions' builds.
constexpr const char* kBaseSettings = "base-settings.cmake";
// How many of a failed base build's last lines its error says.
constexpr size_t kBaseErrorLines = 20;
// The most output a build may write before it is stopped: a compiler
// that floods its errors is read this far.
constexpr size_t kLogCap = size_t{16} << 20;

fs::path normal(const fs::path& path) {
  return fs::absolute(path).lexically_normal();
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

std::string lastLines(std::string_view text, size_t count) {
  const std::vector<std::string> lines = splitLines(text);
  std::string last;
  for (size_t i = lines.size() > count ? lines.size() - count : 0;
       i < lines.size(); ++i) {
    last += lines[i];
    last += '\n';
  }
  return last;
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The generator of every roster build: Ninja where it is installed (its
// checks of a built folder cost least), else Unix Makefiles.
std::string generator() {
  return tools::findProgram("ninja").empty() ? "Unix Makefiles" : "Ninja";
}

std::string cmakeProgram() {
  std::string cmake = tools::findProgram("cmake");
  if (cmake.empty()) {
    throw std::runtime_error(
        "the roster builds with cmake, which is not installed: install it "
        "(apt-get install cmake)");
  }
  return cmake;
}

// What a base folder is built for, as its stamp says it.
std::string baseStamp(const BaseRequest& request) {
  const char* compiler = std::getenv("CXX");
  return std::string("sortbench ") + SORTBENCH_VERSION + "\ncopied sources " +
         sortbenchSources().string() + "\nsanitize " +
         (request.sanitize ? "on" : "off") + "\ncompiler " +
         (compiler != nullptr ? compiler : "") + "\n";
}

// Runs one step of the base's build; throws with its last lines where it
// fails.
void runBaseStep(const std::string& cmake, std::vector<std::string> args,
                 const fs::path& folder) {
  tools::ProcessRequest step;
  step.program = cmake;
  step.args = std::move(args);
  step.folder = folder;
  step.environment = {"LC_ALL=C"};
  step.outputCap = kLogCap;
  step.captureErrors = true;
  const tools::ProcessOutcome outcome = tools::runProcess(step);
  if (outcome.end == tools::ProcessOutcome::End::kExited &&
      outcome.status == 0) {
    return;
  }
  std::string why = outcome.error;
  if (why.empty()) {
    why = lastLines(outcome.output + outcome.errors, kBaseErrorLines);
  }
  throw std::runtime_error("cannot build the body-free code in " +
                           folder.string() + ":\n" + why);
}

// Holds an exclusive lock on a file while it lives.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& file)
      : fd_(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) {
      throw std::runtime_error("cannot lock " + file.string() + ": " +
                               std::strerror(errno));
    }
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() { close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Whether a name can be a program's and a CMake target's: letters, digits
// and _ . + -, not starting with . or -.
bool programName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' ||
           c == '-';
  });
}

// The shell lines of a submission's build: its configure, then its build,
// every output into one log. The paths come as arguments, never inside
// the script, whatever characters they hold.
constexpr const char* kBuildScript =
    "exec 2>&1 && cmake -S \"$1\" -B \"$2\" -G \"$3\" -C \"$4\" "
    "-DSORTBENCH_SUBMISSION_BODY=\"$5\" -DSORTBENCH_SUBMISSION_NAME=\"$6\" "
    "&& exec cmake --build \"$2\" -j \"$7\"";

// Sets the limits in the child that starts the build. The address space
// is limited here too where applyProcessLimits() leaves it (a roster under
// AddressSanitizer): the compiler and the linker never are.
void limitBuild(const tools::SandboxLimits& limits) {
  tools::applyProcessLimits(limits);
  if (limits.memory > 0) {
    const rlimit memory{static_cast<rlim_t>(limits.memory),
                        static_cast<rlim_t>(limits.memory)};
    setrlimit(RLIMIT_AS, &memory);
  }
}

// A line of the build tools' own (progress, the failed step and its
// command, cmake's status), not of what the compiler said.
bool toolLine(std::string_view line) {
  if (line.empty()) return true;
  for (const std::string_view start :
       {"FAILED: ", "ninja: ", "make: ", "make[", "gmake", "-- ", "[ "}) {
    if (line.starts_with(start)) return true;
  }
  if (line.starts_with("[") && contains(line.substr(0, 16), "/") &&
      contains(line.substr(0, 16), "]")) {
    return true;  // Ninja's "[3/7] Linking CXX executable ..."
  }
  // The command of a failed step, as the tools show it.
  return line.starts_with("/usr/bin/") && contains(line, " -o ");
}

bool errorLine(std::string_view line) {
  return contains(line, "error") || contains(line, "Error") ||
         contains(line, "undefined reference");
}

// What a build tool said on a line of its own ("cc1plus: out of memory
// ...", "g++: fatal error: Killed signal ..."): the words after its name;
// nothing for the compiler's diagnostics of a file ("heap.cpp:3:1: ...",
// a source line shown), whose words a submission may choose.
std::string_view toolSaid(std::string_view line) {
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view name = line.substr(0, colon);
  if (name.find_first_of(" \t:") != std::string_view::npos) return {};
  return line.substr(colon + 2);
}

// Whether the compiler's driver said that a signal ended one of its
// programs: "fatal error: Killed signal terminated program cc1plus", or
// an "internal compiler error" for some signals.
bool compilerEnded(std::string_view said, std::string_view signal) {
  for (const std::string_view kind :
       {"fatal error: ", "internal compiler error: "}) {
    if (said.starts_with(kind) &&
        said.substr(kind.size()).starts_with(signal)) {
      return true;
    }
  }
  return false;
}

std::string secondsText(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

}  // namespace

fs::path sortbenchSources() {
  std::error_code ignored;
  const fs::path program = fs::read_symlink("/proc/self/exe", ignored);
  if (!program.empty()) {
    fs::path installed =
        program.parent_path().parent_path() / "share" / "sortbench";
    if (fs::exists(installed / "tools/roster/base/CMakeLists.txt", ignored)) {
      return installed;
    }
  }
  return fs::path(SORTBENCH_ROSTER_SOURCES);
}

fs::path baseSources(const fs::path& base) { return normal(base) / "sources"; }

void copySources(const BaseRequest& request) {
  const fs::path copy = baseSources(request.folder);
  std::error_code ignored;
  fs::remove_all(copy, ignored);
  fs::create_directories(copy);
  for (const char* part : {"cmake", "src", "tools"}) {
    fs::copy(sortbenchSources() / part, copy / part,
             fs::copy_options::recursive);
  }
}

std::vector<std::string> baseConfigureArguments(const BaseRequest& request) {
  const fs::path project = baseSources(request.folder) / "tools/roster/base";
  return {
      "-S",
      project.string(),
      "-B",
      normal(request.folder).string(),
      "-G",
      generator(),
      std::string("-DCMAKE_BUILD_TYPE=") + kBuildType,
      std::string("-DSORTBENCH_VERSION_OF_ROSTER=") + SORTBENCH_VERSION,
      std::string("-DSORTBENCH_SANITIZE=") + (request.sanitize ? "ON" : "OFF")};
}

void buildBase(const BaseRequest& request) {
  const fs::path folder = normal(request.folder);
  const auto say = [&request](const std::string& line) {
    if (request.say) request.say(line);
  };
  fs::create_directories(folder);
  const FolderLock lock(folder / ".lock");
  const std::string stamp = baseStamp(request);
  if (fs::exists(folder / kBaseStamp) &&
      readWhole(folder / kBaseStamp) == stamp &&
      fs::exists(folder / kBaseSettings)) {
    return;
  }
  // What another build left (other sources, other options) goes: the
  // folder is configured afresh.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != ".lock") fs::remove_all(entry.path());
  }
  copySources(request);
  const std::string cmake = cmakeProgram();
  say(std::string("configuring the body-free code") +
      (request.sanitize ? " (sanitized)" : "") + " in " + folder.string());
  runBaseStep(cmake, baseConfigureArguments(request), folder);
  say("building the body-free code with " +
      std::to_string(std::max(1, request.jobs)) + " jobs");
  runBaseStep(cmake,
              {"--build", folder.string(), "-j",
               std::to_string(std::max(1, request.jobs))},
              folder);
  std::ofstream out(folder / kBaseStamp, std::ios::binary | std::ios::trunc);
  out << stamp;
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + (folder / kBaseStamp).string());
  }
  say("the body-free code is built");
}

BuildResult buildSubmission(const BuildRequest& request) {
  if (!programName(request.name)) {
    throw std::runtime_error("'" + request.name +
                             "' cannot name a program: a submission's name "
                             "takes letters, digits and _ . + -");
  }
  if (request.body.empty() || contains(request.body, "/")) {
    throw std::runtime_error("'" + request.body +
                             "' is not the file name of a body");
  }
  const fs::path base = normal(request.base);
  const fs::path submission = normal(request.submission);
  const fs::path folder = normal(request.folder);
  if (!fs::is_regular_file(submission / request.body)) {
    throw std::runtime_error((submission / request.body).string() +
                             ": no such body");
  }
  if (!fs::exists(base / kBaseSettings)) {
    throw std::runtime_error(base.string() +
                             " holds no built body-free code (buildBase)");
  }
  fs::create_directories(folder / ".home");
  fs::create_directories(folder / ".tmp");
  const std::string program = "sortbench-" + request.name;
  const fs::path sources = baseSources(base);

  std::vector<std::string> command;
  tools::ProcessRequest build;
  std::string bwrap;
  std::optional<SandboxWatch> watch;
  if (request.sandbox) {
    watch.emplace();
    bwrap = tools::programOnPath("bwrap");
    if (bwrap.empty()) {
      throw std::runtime_error(
          "a submission's build runs in a sandbox of bubblewrap (bwrap), "
          "which is not installed: install it (apt-get install bubblewrap), "
          "or run with --no-sandbox");
    }
    command = buildSandboxArguments(
        bwrap, {sources, base, submission, folder, watch->infoFd()});
    const std::vector<std::string> prefix =
        tools::processLimitPrefix(request.limits);
    command.insert(command.end(), prefix.begin(), prefix.end());
  } else {
    cmakeProgram();
    build.environment = buildEnvironment(folder);
  }
  command.insert(command.end(),
                 {"/bin/sh", "-c", kBuildScript, "sh",
                  (sources / "tools/roster/submission").string(),
                  folder.string(), generator(), (base / kBaseSettings).string(),
                  (submission / request.body).string(), program,
                  std::to_string(std::max(1, request.jobs))});
  build.program = command.front();
  build.args.assign(command.begin() + 1, command.end());
  build.folder = folder;
  // The build writes everything to its standard output; what comes on its
  // standard error is bubblewrap's and prlimit's own, before it.
  build.captureErrors = true;
  build.outputCap = kLogCap;
  build.timeLimit = request.timeLimit;
  const tools::SandboxLimits limits = request.limits;
  const SandboxWatch* watching = watch ? &*watch : nullptr;
  build.inChild = [limits, watching] {
    limitBuild(limits);
    if (watching != nullptr) watching->inChild();
  };
  if (watch) {
    build.progress = [&watch](double, std::string_view) { watch->look(); };
  }

  const tools::ProcessOutcome outcome = tools::runProcess(build);
  if (watch) watch->end();
  using End = tools::ProcessOutcome::End;
  if (outcome.end == End::kNotStarted) {
    throw std::runtime_error("cannot start the build of " + program + ": " +
                             outcome.error);
  }
  if (outcome.end == End::kInterrupted) {
    throw std::runtime_error("the build of " + program + " was interrupted");
  }
  BuildResult result;
  result.log = outcome.errors + outcome.output;
  // bubblewrap's own words come before anything of the build's.
  if (request.sandbox && outcome.end == End::kExited && outcome.status != 0 &&
      result.log.starts_with("bwrap: ")) {
    throw std::runtime_error(
        "bubblewrap cannot make the sandbox of a build here (" +
        splitLines(result.log).front() +
        "): run as root or allow user namespaces (sysctl "
        "kernel.unprivileged_userns_clone=1), or run with --no-sandbox");
  }
  result.program = folder / program;
  result.verdict = folder / "verdict" / program;
  if (outcome.end == End::kExited && outcome.status == 0 &&
      fs::exists(result.program) && fs::exists(result.verdict)) {
    result.end = BuildResult::End::kBuilt;
    return result;
  }
  result.errors = firstErrors(result.log, submission);
  if (outcome.end == End::kTimeLimit) {
    result.end = BuildResult::End::kStopped;
    result.stopped = timeLimitWords(request.timeLimit);
    return result;
  }
  // A configure that failed tells why in its own logs (of the compiler's
  // checks, which compile nothing of the submission's).
  std::string checks;
  for (const char* log :
       {"CMakeFiles/CMakeError.log", "CMakeFiles/CMakeOutput.log"}) {
    checks += readWhole(folder / log);
  }
  result.stopped = stoppingLimit(result.log, request.limits, checks);
  // A tool that cannot start the next one may end without a word: a build
  // that failed under a process limit and says no error at all was
  // stopped by that limit, which is all that stood in its way.
  if (result.stopped.empty() && request.limits.processes > 0 &&
      result.errors.empty() && !contains(result.log, "CMake Error") &&
      !contains(result.log, "error")) {
    result.stopped =
        "process limit (" + std::to_string(request.limits.processes) + ")";
  }
  result.end = result.stopped.empty() ? BuildResult::End::kDoesNotCompile
                                      : BuildResult::End::kStopped;
  if (result.errors.empty()) {
    const std::vector<std::string> last =
        splitLines(lastLines(result.log, kErrorLines));
    result.errors.assign(last.begin(), last.end());
    if (result.errors.empty() && outcome.end == End::kSignal) {
      result.errors.push_back("the build was ended by " +
                              tools::signalName(outcome.signal));
    }
  }
  return result;
}

std::vector<std::string> firstErrors(std::string_view log,
                                     const fs::path& submission) {
  fs::path folder = normal(submission);
  if (folder.filename().empty()) folder = folder.parent_path();
  const std::string prefix = folder.string() + "/";
  std::vector<std::string> errors;
  bool started = false;
  for (std::string& line : splitLines(log)) {
    if (toolLine(line)) continue;
    if (!started && !errorLine(line)) continue;
    started = true;
    for (size_t at = line.find(prefix); at != std::string::npos;
         at = line.find(prefix, at)) {
      line.erase(at, prefix.size());
    }
    errors.push_back(std::move(line));
    if (errors.size() == kErrorLines) break;
  }
  return errors;
}

std::string stoppingLimit(std::string_view log,
                          const tools::SandboxLimits& limits,
                          std::string_view checks) {
  bool file = false, processor = false, memory = false, processes = false;
  std::vector<std::string> lines = splitLines(log);
  const size_t fromChecks = lines.size();
  for (std::string& line : splitLines(checks)) lines.push_back(std::move(line));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string_view said = i < fromChecks ? toolSaid(line) : line;
    file = file || compilerEnded(said, "File size limit exceeded") ||
           contains(said, "terminated with signal 25") ||
           contains(said, "File too large");
    processor = processor || compilerEnded(said, "CPU time limit exceeded") ||
                compilerEnded(said, "Killed signal") ||
                contains(said, "terminated with signal 24") ||
                contains(said, "terminated with signal 9 ");
    memory = memory || line.starts_with("virtual memory exhausted") ||
             line.starts_with(
                 "terminate called after throwing an instance "
                 "of 'std::bad_alloc'") ||
             said.starts_with("out of memory") ||
             contains(said, "memory exhausted") ||
             contains(said, "Cannot allocate memory");
    processes = processes ||
                contains(said, "Resource temporarily unavailable") ||
                contains(line,
                         "Process failed because: Resource temporarily "
                         "unavailable") ||
                contains(said, "Cannot fork") || contains(said, "cannot fork");
  }
  if (limits.fileSize > 0 && file) {
    return "file size limit (" + tools::limitSizeText(limits.fileSize) + ")";
  }
  if (limits.cpuSeconds > 0 && processor) {
    return "processor time limit (" + std::to_string(limits.cpuSeconds) + " s)";
  }
  if (limits.memory > 0 && memory) {
    return "memory limit (" + tools::limitSizeText(limits.memory) + ")";
  }
  if (limits.processes > 0 && processes) {
    return "process limit (" + std::to_string(limits.processes) + ")";
  }
  return "";
}

std::string timeLimitWords(double seconds) {
  return "time limit (" + secondsText(seconds) + " s)";
}

}  // namespace roster
