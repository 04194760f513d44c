// The timing twin's side of its runner (twin_runner_protocol.h): starts it
// as every body's runner is started (runner_start.h), hands it each batch
// in shared memory, and takes back its time and its results. What the body
// writes reaches the twin's standard error, each line after "body: ", made
// harmless. No wait on the runner is without a bound; the runner's whole
// sandbox ends with the twin, on SIGINT, SIGTERM and SIGHUP, and when the
// client is destroyed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "relay.h"
#include "runner_start.h"

namespace timing {

// The runner ended, or did not answer, before the twin was done with it;
// what says how.
struct RunnerGone : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One timed batch, as the runner said it and as the twin saw it.
struct TimedBatch {
  int64_t reported = 0;  // the runner's nanoseconds between its readings
  int64_t seen = 0;      // the twin's, from request to reply
  int64_t ran = -1;      // the runner's CPU time meanwhile; -1: unknown
  // The runner's CPU time over a request of no sorts made just before,
  // less the time it reported for it: its work outside its clock, as the
  // batch found the caches.
  int64_t outside = 0;
};

class RunnerClient {
 public:
  // The program and options a runner runs under, given the folder it may
  // write as the runner sees it.
  using Under = std::function<std::vector<std::string>(const std::string&)>;

  // Starts the runner program at path (in the sandbox unless sandbox is
  // false; under what under gives, when given); throws std::runtime_error
  // where it cannot, saying how to fix that.
  RunnerClient(const std::string& path, bool sandbox, const Under& under = {});
  ~RunnerClient();
  RunnerClient(const RunnerClient&) = delete;
  RunnerClient& operator=(const RunnerClient&) = delete;

  // The values of a batch, in shared memory: the twin writes the inputs
  // there and reads the results back.
  std::span<int32_t> values();
  // The clock's resolution in the runner, in nanoseconds.
  double resolution();
  // Sorts count arrays of n values, the first count * n of values(), in
  // the runner: loaded outside the clock, timed, and stored back; the
  // runner's work outside its clock is measured on a request of no sorts
  // between the load and the sorts.
  TimedBatch timeBatch(int64_t count, int64_t n);
  // The adversary's input of n values against the body, made in the
  // runner: the first n of values().
  std::span<const int32_t> adversary(int64_t n);
  // Sorts them in place, untimed (the body's sorts, or empty ones), for
  // cachegrind to count.
  void countSorts(int64_t count, int64_t n, bool empty);
  // Ends the runner as it ends by itself, at the end of its requests, and
  // waits for it; how it ended ("exit status 0", "killed by SIGSEGV").
  std::string finish();
  // The folder the runner may write (its sanitizers' reports, and a
  // program it runs under, its own files).
  const std::string& logs() const { return logs_; }

 private:
  // Sends a request and waits for its reply; throws RunnerGone.
  int64_t ask(uint32_t kind, uint32_t flags, int64_t count, int64_t n);
  // Relays what the body wrote on one of its streams.
  void relay(int& fd, verdict::LineCutter& pending);
  // Waits up to seconds for the runner's reply, relaying its output
  // meanwhile; false when it ended first.
  bool await(void* reply, size_t size, double seconds);
  // The runner's CPU time in nanoseconds, or -1 when it cannot be read.
  int64_t cpuTime() const;
  // How the runner ended, once it did.
  std::string endText(int status) const;

  bool sandbox_ = true;
  std::string logs_;
  tools::StartedRunner started_;
  pid_t runner_ = -1;  // the runner's own process, whose CPU time is read
  int requests_ = -1;
  int replies_ = -1;
  int output_ = -1;
  int errors_ = -1;
  void* shared_ = nullptr;
  verdict::LineCutter pendingOutput_;
  verdict::LineCutter pendingErrors_;
};

}  // namespace timing
