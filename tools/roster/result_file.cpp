/*
 * Writes a task's result as key lines and reads it back. Both directions go through kEnds, so the
 * word written for an end is the word recognised. resultText puts the format line first and the
 * end line last; readResult takes the pairs between them from readKeyLines and stops at the first
 * one it cannot use.
 */
#include "result_file.h"

#include <array>
#include <utility>

#include "key_lines.h"

namespace roster {

namespace {

// An end without an entry here would be written with no "end" key, and readResult would then
// refuse the text.
constexpr std::array<std::pair<TaskResult::End, std::string_view>, 4> kEnds{{
    {TaskResult::End::kJudged, "judged"},
    {TaskResult::End::kDoesNotCompile, "does-not-compile"},
    {TaskResult::End::kStopped, "stopped"},
    {TaskResult::End::kEnded, "ended"},
}};

}  // namespace

std::string resultText(const TaskResult& result) {
  std::string text(kResultFormat);
  text += '\n';
  for (const auto& [end, word] : kEnds) {
    if (end == result.end) addKeyLine(text, "end", word);
  }
  if (!result.stopped.empty()) addKeyLine(text, "stopped", result.stopped);
  if (!result.ended.empty()) addKeyLine(text, "ended", result.ended);
  for (const std::string& error : result.errors) {
    addKeyLine(text, "error", error);
  }
  addKeyLine(text, "verdict-status", std::to_string(result.verdictStatus));
  addKeyLine(text, "seconds", secondsText(result.seconds));
  text.append(kEndLine).push_back('\n');
  return text;
}

// The order of the keys is not checked here. A repeated key replaces the earlier value, except
// "error", which adds to the list.
tools::Expected<TaskResult, std::string> readResult(std::string_view text) {
  const auto pairs = readKeyLines(text, kResultFormat);
  if (!pairs) return tools::Unexpected{pairs.error()};
  TaskResult result;
  bool ended = false;
  for (size_t i = 0; i < pairs->size(); ++i) {
    const auto& [key, value] = (*pairs)[i];
    bool good = true;
    if (key == "end") {
      // The value counts as bad until a word of the table matches it.
      good = false;
      for (const auto& [end, word] : kEnds) {
        if (value == word) {
          result.end = end;
          good = ended = true;
        }
      }
    } else if (key == "stopped") {
      result.stopped = value;
    } else if (key == "ended") {
      result.ended = value;
    } else if (key == "error") {
      result.errors.push_back(value);
    } else if (key == "verdict-status") {
      const std::optional<int64_t> status = readCount(value);
      // An exit status fits in one byte, so 256 and above are refused.
      good = status && *status < 256;
      result.verdictStatus = static_cast<int>(status.value_or(0));
    } else if (key == "seconds") {
      const std::optional<double> seconds = readSecondsValue(value);
      good = seconds.has_value();
      result.seconds = seconds.value_or(0);
    } else {
      return tools::Unexpected{"line " + std::to_string(i + 2) +
                               ": unknown key '" + key + "'"};
    }
    if (!good) {
      return tools::Unexpected{"line " + std::to_string(i + 2) + ": '" + value +
                               "' is no value of '" + key + "'"};
    }
  }
  // Without this check a text lacking the key would pass for the default, kEnded.
  if (!ended) return tools::Unexpected{std::string("it says no end")};
  return result;
}

}  // namespace roster
