// The task file: what one task of a roster is to do, written by the plan
// into the task's folder and read by `sortbench-roster --task`, locally
// and on a cluster alike. One "key: value" line each after a line that
// names the format and its version, and a last line "end", without which
// the file is not whole:
//   sortbench-roster task 1
//   name: alice
//   body: alice.cpp
//   base: <the body-free build's folder>
//   sanitize: yes
//   sandbox: yes
//   time-limit: 60
//   memory-limit: 2147483648
//   cpu-limit: 120
//   file-size-limit: 268435456
//   process-limit: 64
//   max-n: 0
//   seed:
//   end
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "expected.h"
#include "sandbox_limits.h"

namespace roster {

inline constexpr std::string_view kTaskFormat = "sortbench-roster task 1";

struct TaskSettings {
  std::string name;  // the submission's, the program's sortbench-<name>
  std::string body;  // the body's path in the task's submission/
  std::string base;  // the folder of the body-free build
  bool sanitize = true;
  bool sandbox = true;
  double timeLimit = 0;  // seconds of the verdict
  tools::SandboxLimits limits;
  int64_t maxN = 0;  // 0: the verdict's own
  std::string seed;  // "": a new one
};

// The task file of settings; throws std::invalid_argument when a value holds
// a line feed, which no line could keep.
std::string taskText(const TaskSettings& settings);

// The settings of a task file's text, or what is wrong with it ("line 3: ...",
// "not a task file", "cut off before its end").
tools::Expected<TaskSettings, std::string> readTask(std::string_view text);

}  // namespace roster
