#include "guards.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "tool.h"

namespace verdict {

namespace {

using protocol::Rule;

// The lines of the verdict go out one at a time, from the checks, the
// watchdog and the exit handler.
std::mutex outputMutex;

// What is being sorted, for the watchdog, the exit handler and the guard
// page's handler: the size (0 between sorts) and the input's name ("" for
// the sweep's own), in a buffer a signal handler can read.
std::atomic<int64_t> sortingSize{0};
char sortingInput[160] = "";

// The rules broken so far, each with where it was first broken, in the
// words of the last line: "out of order at N = 16; writes outside
// arrSwap/myCopy at N = 2 (sorted)". Read by the watchdog and the handlers.
std::string brokenRules;
std::vector<Rule> broken;

// Says that the body ended the program while sorting, and ends it with
// status 1: from exit() or quick_exit() inside the body.
void sayWhenTheBodyEndedTheProgram() {
  const int64_t N = sortingSize.load();
  if (N == 0) return;
  sortingSize = 0;
  say(protocol::sizeLine(N, protocol::problemText(Rule::kEnded), sortingInput));
  std::string_view words = protocol::ruleText(Rule::kEnded).start;
  say(failedWith(std::string(words) + " at " + where(N, sortingInput)));
  std::_Exit(tools::kFailed);
}

// A read or write past the end of a guarded array lands on the page after
// it: said, and the program ends with status 1. Only what a signal handler
// may do: formatting into a buffer, write(), _exit().
void sayWhenTheBodyWentPastTheEnd(int) {
  char text[1024];
  const int64_t N = sortingSize.load();
  const std::string_view words = protocol::ruleText(Rule::kPastEnd).start;
  const char* input = sortingInput;
  const int length = std::snprintf(
      text, sizeof text,
      "%s%sN = %lld: %.*s\nverdict: FAILED: %s%s%.*s at N = %lld%s%s%s\n",
      input, *input != '\0' ? ": " : "", static_cast<long long>(N),
      static_cast<int>(words.size()), words.data(), brokenRules.c_str(),
      brokenRules.empty() ? "" : "; ", static_cast<int>(words.size()),
      words.data(), static_cast<long long>(N), *input != '\0' ? " (" : "",
      input, *input != '\0' ? ")" : "");
  if (length > 0) {
    (void)!write(STDOUT_FILENO, text,
                 std::min(static_cast<size_t>(length), sizeof text - 1));
  }
  _exit(tools::kFailed);
}

}  // namespace

void say(const std::string& line) {
  const std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

void sorting(int64_t N, std::string_view input) {
  const size_t length = std::min(input.size(), sizeof sortingInput - 1);
  std::memcpy(sortingInput, input.data(), length);
  sortingInput[length] = '\0';
  sortingSize = N;
}

void doneSorting() { sortingSize = 0; }

std::string where(int64_t N, std::string_view input) {
  return "N = " + std::to_string(N) +
         (input.empty() ? "" : " (" + std::string(input) + ")");
}

void noteBroken(Rule rule, int64_t N, std::string_view input) {
  const std::lock_guard<std::mutex> lock(outputMutex);
  if (std::find(broken.begin(), broken.end(), rule) != broken.end()) return;
  broken.push_back(rule);
  std::string_view words = protocol::ruleText(rule).start;
  if (words.ends_with(": ")) words.remove_suffix(2);
  brokenRules += (brokenRules.empty() ? "" : "; ") + std::string(words) +
                 " at " + where(N, input);
}

std::string failedWith(const std::string& what) {
  std::string rules;
  {
    const std::lock_guard<std::mutex> lock(outputMutex);
    rules = brokenRules;
  }
  return protocol::failedLine(rules.empty()  ? what
                              : what.empty() ? rules
                                             : rules + "; " + what);
}

void installGuards() {
  std::atexit(sayWhenTheBodyEndedTheProgram);
  std::at_quick_exit(sayWhenTheBodyEndedTheProgram);
  // The guard page's fault is handled on a stack of its own.
  static char alternate[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = sayWhenTheBodyWentPastTheEnd;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
#ifndef __SANITIZE_ADDRESS__
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
#endif
}

struct Watchdog::State {
  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
  std::thread thread;
};

Watchdog::Watchdog(double seconds) : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get(), seconds] {
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto limit = std::chrono::duration<double>(seconds);
    if (!state->stopped.wait_for(lock, limit,
                                 [state] { return state->done; })) {
      const int64_t N = sortingSize.load();
      const std::string input = sortingInput;
      say(protocol::timeLimitLine(seconds, N, input));
      say(failedWith("the body did not finish " + where(N, input) +
                     " within the limit"));
      std::_Exit(tools::kFailed);
    }
  });
}

Watchdog::~Watchdog() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->stopped.notify_one();
  state_->thread.join();
}

}  // namespace verdict
