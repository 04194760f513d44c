// The result file: how one task of a roster ended, the last file its task
// writes (into a temporary name, then renamed), so that a task folder
// holding it is done and one without it is not, whatever stopped the task.
// The verdict's own output is beside it (verdict.out, verdict.err), and
// the trace (trace.json). Lines as the task file's (key_lines.h):
//   sortbench-roster result 1
//   end: judged | does-not-compile | stopped | ended
//   stopped: <the limit that stopped it: "time limit (60 s)">
//   ended: <why it ended before a verdict>
//   error: <a first line of the compiler's errors>   (none or several)
//   verdict-status: <the verdict's exit status>
//   seconds: <the build's and the verdict's wall time>
//   end
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expected.h"

namespace roster {

inline constexpr std::string_view kResultFormat = "sortbench-roster result 1";

struct TaskResult {
  enum class End {
    kJudged,          // the verdict ran to its end: verdict.out says
    kDoesNotCompile,  // the build failed, or a limit stopped it (stopped)
    kStopped,         // a limit of the task stopped the verdict (stopped)
    kEnded,           // it ended before a verdict, for the reason ended
  };
  End end = End::kEnded;
  std::string stopped;
  std::string ended;
  std::vector<std::string> errors;
  int verdictStatus = 0;
  double seconds = 0;
};

// The result file of result; throws std::invalid_argument when a text
// holds a line feed.
std::string resultText(const TaskResult& result);

// The result of a result file's text, or what is wrong with it.
tools::Expected<TaskResult, std::string> readResult(std::string_view text);

}  // namespace roster
