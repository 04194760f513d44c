// The body runs in its runner, a program of its own that the verdict
// starts in a sandbox (bubblewrap: its own process, mount and network
// namespaces, the system read-only, nothing of the verdict's in view) and
// supervises: the verdict makes the inputs and sends them to the runner,
// which sorts each with the body, watched, and sends back what the sort
// did (runner_protocol.h); the verdict judges that against the inputs it
// made, and alone writes verdict lines. What the body writes to its
// standard output and standard error reaches the user's, each line after
// "body: ", made harmless (relay.h), and a body that writes more than
// kMostOutput is stopped; a sanitizer's report is read from the file the
// sanitizer writes, never from the body's output. However the runner ends
// before it is told to (exit(), _exit(), abort(), a signal, a fault on the
// guard page, the time limit, a limit of its sandbox), the verdict learns
// it, and which input it was sorting. The sandbox ends with the verdict, at its
// limit and on SIGINT, SIGTERM and SIGHUP; no wait on the runner is without a
// bound.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adversary.h"
#include "expected.h"
#include "relay.h"
#include "runner_protocol.h"
#include "runner_start.h"
#include "sandbox_limits.h"
#include "trace.h"
#include "verdict_lines.h"
#include "watched.h"

namespace verdict {

// How the child ended while it was at work, or after it was told to end.
struct ChildEnd {
  enum class Kind {
    kExited,       // with status (exit(), _exit(), or a sanitizer's report)
    kSignal,       // killed by signal (abort(), heap corruption, a fault)
    kPastEnd,      // it touched the page after its work array
    kTimeLimit,    // the time limit passed while it was sorting
    kFlood,        // stopped when its output passed kMostOutput
    kJunk,         // it wrote on the replies what was no reply
    kPipesClosed,  // the body closed the runner's pipes to the verdict
    // A limit of its sandbox stopped it: an allocation failed at the
    // memory limit, its processes reached the process limit, the
    // processor-time limit's SIGXCPU (or its SIGKILL, past the soft
    // limit's grace) or the file-size limit's SIGXFSZ ended it.
    kLimit,
  };
  Kind kind = Kind::kExited;
  int status = 0;
  int signal = 0;
  size_t index = 0;  // the input of the request it was at
  // At the time limit: it was still going from one input to the next (a
  // request of many inputs that the limit cut short), not stuck in one.
  bool moving = false;
  // Its standard error held a sanitizer's report, which names the line.
  bool sanitizerReport = false;
  // At kLimit, which limit, and its amount as said: "256 MiB", "64".
  protocol::Limit limit = protocol::Limit::kMemory;
  std::string amount;

  // "exit status 0", "killed by SIGABRT (Aborted)", "stopped: process
  // limit (64)", with ", after a sanitizer's report (above)" where there
  // was one.
  std::string text() const;
};

// The runner's memory limit unless told otherwise (runner_start.h).
inline constexpr int64_t kDefaultMemoryLimit = tools::kDefaultMemoryLimit;

// The least process limit the verdict takes: the sandbox's first
// process, the runner and the process it serves the requests in, and a
// sanitizer's thread fill a few of them before the body makes any.
inline constexpr int64_t kLeastProcessLimit = 8;

// The amount of a limit as the line of a body it stopped says it: "256
// MiB", "64", "120 s".
std::string limitAmount(protocol::Limit limit,
                        const tools::SandboxLimits& limits);

// The limits of a runner unless told otherwise: the memory limit alone.
inline tools::SandboxLimits defaultLimits() {
  tools::SandboxLimits limits;
  limits.memory = kDefaultMemoryLimit;
  return limits;
}

// How the runner is started.
struct Launch {
  // A request still at work seconds from now is stopped at the time
  // limit; 0 for no limit.
  double seconds = 0;
  std::string runner;   // the runner's program
  bool sandbox = true;  // false: started as it is, in a process of its own
  // What the runner's sandbox may take (tools::RunnerStart's limits).
  // A sandbox whose processes (threads too) reach the process limit is
  // stopped there, watched while the verdict waits for the runner: a body
  // that forks without bound would otherwise stay in the limit's failed
  // forks until the time limit.
  tools::SandboxLimits limits = defaultLimits();
};

class Supervisor {
 public:
  // Starts the runner and asks what its body declares; throws
  // std::runtime_error where it cannot start it (no bubblewrap, or one
  // that cannot make a sandbox here), saying how to fix that.
  explicit Supervisor(const Launch& launch);
  ~Supervisor();
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  // Sorts each input in the child, in order; with draw, the child draws
  // rand() after each sort and says what it drew.
  tools::Expected<std::vector<Sorted>, ChildEnd> sort(
      const std::vector<std::span<const int32_t>>& inputs, bool draw = false);
  tools::Expected<Sorted, ChildEnd> sort(std::span<const int32_t> input,
                                         bool draw = false);

  // Runs the body against the adversary on start (distinct values) in the
  // child.
  tools::Expected<AdversaryRun, ChildEnd> adversary(
      std::span<const int32_t> start);

  // Sorts input (at most sortbench_trace::kMaxSize values) in the child,
  // recording every call of the primitives (traced.cpp).
  tools::Expected<std::vector<sortbench_trace::Operation>, ChildEnd> trace(
      std::span<const int32_t> input);

  // Tells the child to end and waits for it, relaying what it still
  // writes; how it ended when it did not end with status 0 (a sanitizer's
  // report of a leak as the body's program ends, say).
  std::optional<ChildEnd> finish();

  // Whether the body declares itself a reference (SORTBENCH_REFERENCE_SORT),
  // and a sort that compares nothing (SORTBENCH_NON_COMPARISON_SORT).
  bool reference() const { return reference_; }
  bool nonComparison() const { return nonComparison_; }

  // How the runner ended, or that the time limit stopped it, before it
  // answered its first request (a static constructor of the body's that
  // ends the program or never returns); none when it started.
  const std::optional<ChildEnd>& startEnd() const { return startEnd_; }

 private:
  // What a turn of the pipes found.
  enum class Turn { kGoing, kEnded, kTimeUp };
  // Relays what the body wrote, takes in what the child replied, and
  // writes what the request pipe takes of out from written on.
  Turn turn(std::span<const char> out, size_t& written);
  // Sends a request whole, taking in replies meanwhile.
  std::optional<ChildEnd> send(std::span<const char> request);
  // Takes the next size bytes of the replies into into.
  std::optional<ChildEnd> receive(void* into, size_t size);
  // Reads what the child wrote until it closes its pipes.
  void drain();
  ChildEnd ended(bool timeLimit);
  // Stops the child that wrote junk on the replies pipe while the verdict
  // read the reply to its input index.
  ChildEnd junk(size_t index);
  // Asks the runner what its body declares.
  void identify();
  // Relays the sanitizers' reports; whether there was one.
  bool readLogs();
  void removeLogs();
  void relay(int fd, LineCutter& pending, bool errors);
  // Whether the sandbox's processes have reached the process limit,
  // counted at most every kProcessWatch seconds unless now.
  bool atProcessLimit(bool now);
  // Whether the sandbox's processes together hold more resident memory
  // than the memory limit, where that is watched (sandbox_limits.h),
  // looked at most every kMemoryWatch seconds.
  bool atMemoryLimit();

  bool sandbox_ = true;
  tools::SandboxLimits limits_;
  pid_t first_ = -1;  // the sandbox's first process, as this one sees it
  // How often the processes of a sandbox with a process limit are counted.
  static constexpr double kProcessWatch = 0.2;
  double counted_ = 0;  // when they were last counted
  bool processLimited_ = false;
  // How often the resident memory of a sandbox is looked at, where it is.
  static constexpr double kMemoryWatch = 0.1;
  double measured_ = 0;  // when it was last looked at
  bool memoryLimited_ = false;
  std::string logs_;  // the folder of the sanitizers' reports
  bool reference_ = false;
  bool nonComparison_ = false;
  // How the runner ended before its first request, when it did.
  std::optional<ChildEnd> startEnd_;
  pid_t child_ = -1;  // bubblewrap, or the runner without the sandbox
  int space_ = -1;    // the first process of the sandbox's namespace (pidfd)
  int status_ = -1;   // what bubblewrap says of the sandbox
  int watcher_ = -1;  // a descriptor of child_, readable once it ended
  int requests_ = -1;
  int replies_ = -1;
  int output_ = -1;
  int errors_ = -1;
  runner_protocol::Progress* progress_ = nullptr;
  double deadline_ = 0;  // on the steady clock, in seconds; 0 for none
  // A request sent before the deadline may run this much past it, so that
  // the limit ends a body that does not finish, not one that began late.
  static constexpr double kLeastGrace = 1;
  static constexpr double kGraceShare = 0.05;
  double grace_ = 0;
  double requestSent_ = 0;  // when the request being answered was sent
  // Past the limit and its grace, the child is watched for a grace more:
  // from when, at which input, and whether it went on to another.
  double watchedSince_ = 0;
  int64_t watchedIndex_ = 0;
  bool moving_ = false;
  LineCutter pendingOutput_;
  LineCutter pendingErrors_;
  bool flooded_ = false;     // stopped for writing more than kMostOutput
  std::vector<char> inbox_;  // replies taken in, from taken_ on unread
  size_t taken_ = 0;
};

}  // namespace verdict
