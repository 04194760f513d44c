#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sbtest {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "sortbench-test-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Sets up the child's descriptors, limits and user, then execs; never
// returns.
[[noreturn]] void execChild(const RunOptions& options,
                            const std::string& outFile,
                            const std::string& errFile) {
  if (chdir(options.workDir.c_str()) != 0) _exit(126);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
  close(err);
  switch (options.out) {
    case StdoutTarget::kCapture:
    case StdoutTarget::kDevFull: {
      const char* target =
          options.out == StdoutTarget::kCapture ? outFile.c_str() : "/dev/full";
      const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
      close(out);
      break;
    }
    case StdoutTarget::kClosed:
      close(STDOUT_FILENO);
      break;
  }
  if (options.stackLimitBytes > 0) {
    const auto limit = static_cast<rlim_t>(options.stackLimitBytes);
    const rlimit stack{limit, limit};
    if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
  }
  if (options.asUserNobody) {
    constexpr unsigned kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0) {
      _exit(126);
    }
  }
  std::vector<std::string> args{options.program.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (options.emptyPath && setenv("PATH", "", 1) != 0) _exit(126);
  execv(options.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

RunResult runProgram(const RunOptions& options) {
  const TempDir capture;
  const std::string outFile = (capture.path() / "stdout").string();
  const std::string errFile = (capture.path() / "stderr").string();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) execChild(options, outFile, errFile);

  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    throw std::runtime_error("waitpid failed");
  }
  RunResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readFile(outFile);
  result.err = readFile(errFile);
  return result;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace sbtest
