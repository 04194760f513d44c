// How a judge starts a body's runner (runner_protocol.h), stated once for
// every judge (the verdict and the timing twin): in a sandbox of
// bubblewrap's (its own process, mount and network namespaces, the system
// read-only, nothing of the judge's in view) where the runner always lies
// at the same path and gets the same arguments and environment, or,
// without the sandbox, as it is in a process group of its own. The sandbox
// ends with the judge, at endRunner(), and on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "sandbox_limits.h"

namespace tools {

// The runner's ends of its descriptors, placed in it as its standard
// output and error and as runner_protocol's kRequests, kReplies and
// kProgress; startRunner() closes them in the judge.
struct RunnerEnds {
  int output = -1;
  int errors = -1;
  int requests = -1;
  int replies = -1;
  int progress = -1;
};

// A runner's memory limit unless told otherwise: room for a sort of the
// largest size (8 MiB of values) with buffers many times its size, far
// below what a machine that runs the tests has, so that a body that
// allocates without end is stopped before the machine swaps.
inline constexpr int64_t kDefaultMemoryLimit = int64_t{4} << 30;

struct RunnerStart {
  std::string runner;   // the runner's program
  bool sandbox = true;  // false: started as it is
  // A program of the system and its options that the runner is run under
  // (valgrind's cachegrind), or none.
  std::vector<std::string> under;
  // The folder bound writable at kSandboxLog: the only one the runner may
  // write, where its sanitizers write their reports (and a program it is
  // run under, its own).
  std::string logs;
  // What the runner and its sandbox may take (0: no limit of that kind).
  // The address space: under AddressSanitizer, whose shadow memory
  // reserves terabytes of it, the limit is on resident memory instead
  // (hard_rss_limit_mb) and on one allocation (max_allocation_size_mb),
  // and a sanitizer's report says it was passed. Processor time and the
  // size of a file, per process; the processes of the sandbox together,
  // counted in its own user namespace (sandbox_limits.h), and not applied
  // without the sandbox, where they would count every process of the
  // judge's user.
  SandboxLimits limits;
};

struct StartedRunner {
  pid_t process = -1;  // bubblewrap, or the runner without the sandbox
  int status = -1;     // what bubblewrap says of the sandbox (read end)
  int watcher = -1;    // a descriptor of process, readable once it ended
  int space = -1;      // the sandbox's first process (pidfd), once known
  pid_t first = -1;    // its number
};

// The error of a runner that cannot start, saying why and how to fix it.
std::runtime_error runnerStartFailure(const std::string& why);

// Makes the folder of the runner's reports, in TMPDIR or /tmp; throws
// runnerStartFailure where it cannot.
std::string makeRunnerLogs();
// Removes the folder and what it holds.
void removeRunnerLogs(const std::string& logs);

// The path of a system program: the first one on PATH of name, or empty.
std::string programOnPath(std::string_view name);

// The sanitizers' options of the judge's own environment, with log_path
// set to the file kSanitizerLog in folder, and under AddressSanitizer the
// memory limit (bytes, 0 for none) as a limit on resident memory and on
// one allocation.
std::string sanitizerOptions(const char* variable, std::string_view folder,
                             int64_t memoryLimit);

// Appends bubblewrap's arguments that bind the system's programs and
// libraries read-only (/usr) and the folders that lead to them as this
// system has them (a folder, or a link into /usr): for every sandbox.
void appendSystemBinds(std::vector<std::string>& arguments);

// bubblewrap's arguments (bwrap first) for a sandbox as the runner's, up
// to what it binds and runs: its own namespaces, dying with the judge, an
// environment of the sanitizers' options alone (their reports into
// logFolder inside it, the memory limit under AddressSanitizer), the
// system read-only, a fresh /proc, /dev and /tmp; /tmp, in memory, holds
// no more than the file-size limit where one is set, so that many small
// files cannot fill the machine's memory either (and the sandbox's root is
// then made read-only once the caller has placed its folders in it).
std::vector<std::string> sandboxArguments(const std::string& bwrap,
                                          std::string_view logFolder,
                                          const SandboxLimits& limits);
// The same with a memory limit (bytes, 0 for none) alone.
std::vector<std::string> sandboxArguments(const std::string& bwrap,
                                          std::string_view logFolder,
                                          int64_t memoryLimit);

// Makes request run its program sandboxed as a runner is (sandboxArguments,
// through bwrap, the path of bubblewrap): the program bound read-only at its
// own path, the request's folder (which must be set) bound writable at its
// own path and made the working folder, nothing else of the file system but
// the system, read-only; under limits, set in the child before bubblewrap
// (applyProcessLimits()) and, for the processes, inside the sandbox before
// the program (processLimitPrefix()). For a program that links a body and
// is not a runner: the counted program, whose sweep writes its data file in
// that folder.
void sandboxRequest(ProcessRequest& request, const std::string& bwrap,
                    const SandboxLimits& limits);
// The same with a memory limit (bytes, 0 for none) alone.
void sandboxRequest(ProcessRequest& request, const std::string& bwrap,
                    int64_t memoryLimit);

// Starts the runner under start.limits; with the sandbox, waits for bubblewrap
// to say that it stands (and sets space). Makes the judge not dumpable first,
// so that nothing of it may be read or written through /proc by another process
// of its user, and catches SIGINT, SIGTERM and SIGHUP to end the runner.
// Throws runnerStartFailure where it cannot start it (no bubblewrap, or
// one that cannot make a sandbox here), saying how to fix that.
// errors is the judge's end of the runner's standard error, from which
// bubblewrap's reason is read where it cannot make the sandbox.
StartedRunner startRunner(const RunnerStart& start, const RunnerEnds& ends,
                          int errors);

// The tasks (threads of every process) of a sandbox, found from its first
// process (first, as the judge sees it) down, where every process of the
// sandbox's process namespace lies, its orphans too; 0 once it is gone.
// What a process limit counts, read from /proc only when it is called.
int64_t sandboxTasks(pid_t first);

// The resident memory of a sandbox's processes together, in bytes, found
// as sandboxTasks finds its tasks (each process counted once, not per
// thread); 0 once it is gone.
int64_t sandboxResident(pid_t first);

// Ends the runner at once: its sandbox's namespace (space, a pidfd, when
// not -1) and process (bubblewrap), or without the sandbox its process
// group (group).
void endRunner(pid_t process, bool group, int space);
// Forgets the runner for the signal handlers: it was waited for, or its
// namespace's descriptor is closed.
void forgetRunner();

// The status bubblewrap ends with when the runner in it was killed by a
// signal: 128 and the signal's number.
inline constexpr int kSandboxSignalStatus = 128;

}  // namespace tools
