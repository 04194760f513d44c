// What guards the verdict while the body runs: the one way its lines go
// out, what is being sorted and which rules were broken (for the handlers
// to say), the handlers of a body that ends the program or runs off the
// end of its array, and the watchdog of the time limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "protocol.h"

namespace verdict {

// Writes one line of the verdict to standard output, whole, from any thread.
void say(const std::string& line);

// From now on the body is sorting N values of the input named input (""
// for the sweep's own data); until doneSorting().
void sorting(int64_t N, std::string_view input);
void doneSorting();

// "N = 16 (sorted)", or "N = 16" for the sweep's own data.
std::string where(int64_t N, std::string_view input);

// Notes that rule was broken at N of input, for the last line, which names
// each rule broken once, where it was first broken.
void noteBroken(protocol::Rule rule, int64_t N, std::string_view input);

// The last line of a verdict that ends with what (a rule broken just now,
// or the body not finishing), after the rules broken before it.
std::string failedWith(const std::string& what);

// Installs the handlers that say so when the body ends the program
// (exit(), quick_exit()) or touches the guard page after a work array,
// and end it with status 1.
void installGuards();

// Ends the process when the limit passes before it is destroyed, saying
// what was being sorted.
class Watchdog {
 public:
  explicit Watchdog(double seconds);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace verdict
