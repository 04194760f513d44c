/*
 * Turns a task's settings into the text of its task file and back. Writing puts the format line
 * first, then one line per setting, then the end line; reading has readKeyLines take the lines
 * apart and then checks each value by its key. The two halves share no table: the order of the
 * addKeyLine calls and that of kKeys must stay the same, or readTask refuses what taskText wrote.
 * A new setting therefore needs a change in both.
 */
#include "task_file.h"

#include "key_lines.h"

namespace roster {

std::string taskText(const TaskSettings& settings) {
  std::string text(kTaskFormat);
  text += '\n';
  addKeyLine(text, "name", settings.name);
  addKeyLine(text, "body", settings.body);
  addKeyLine(text, "base", settings.base);
  addKeyLine(text, "sanitize", settings.sanitize ? "yes" : "no");
  addKeyLine(text, "sandbox", settings.sandbox ? "yes" : "no");
  addKeyLine(text, "time-limit", secondsText(settings.timeLimit));
  addKeyLine(text, "memory-limit", std::to_string(settings.limits.memory));
  addKeyLine(text, "cpu-limit", std::to_string(settings.limits.cpuSeconds));
  addKeyLine(text, "file-size-limit", std::to_string(settings.limits.fileSize));
  addKeyLine(text, "process-limit", std::to_string(settings.limits.processes));
  addKeyLine(text, "max-n", std::to_string(settings.maxN));
  addKeyLine(text, "seed", settings.seed);
  text.append(kEndLine).push_back('\n');
  return text;
}

tools::Expected<TaskSettings, std::string> readTask(std::string_view text) {
  const auto pairs = readKeyLines(text, kTaskFormat);
  if (!pairs) return tools::Unexpected{pairs.error()};
  TaskSettings settings;
  // Every key once, in the order written.
  constexpr std::string_view kKeys[] = {
      "name",          "body",      "base",
      "sanitize",      "sandbox",   "time-limit",
      "memory-limit",  "cpu-limit", "file-size-limit",
      "process-limit", "max-n",     "seed"};
  // Checked before the loop, so that kKeys[i] stays within its bounds. A key given twice in place
  // of another passes here and fails on the order below.
  if (pairs->size() != std::size(kKeys)) {
    return tools::Unexpected{"it has " + std::to_string(pairs->size()) +
                             " values, not " +
                             std::to_string(std::size(kKeys))};
  }
  for (size_t i = 0; i < pairs->size(); ++i) {
    const auto& [key, value] = (*pairs)[i];
    const std::string where = "line " + std::to_string(i + 2) + ": ";
    if (key != kKeys[i]) {
      return tools::Unexpected{where + "'" + std::string(kKeys[i]) +
                               "' expected, not '" + key + "'"};
    }
    bool good = true;
    if (key == "name") {
      settings.name = value;
      good = !value.empty();
    } else if (key == "body") {
      settings.body = value;
      good = !value.empty();
    } else if (key == "base") {
      settings.base = value;
      good = !value.empty();
    } else if (key == "sanitize" || key == "sandbox") {
      const std::optional<bool> yes = readYesNo(value);
      good = yes.has_value();
      (key == "sanitize" ? settings.sanitize : settings.sandbox) =
          yes.value_or(false);
    } else if (key == "time-limit") {
      const std::optional<double> seconds = readSecondsValue(value);
      good = seconds.has_value();
      settings.timeLimit = seconds.value_or(0);
    } else if (key == "seed") {
      // Any text will do, an empty one included, so good stays true.
      settings.seed = value;
    } else {
      const std::optional<int64_t> count = readCount(value);
      good = count.has_value();
      // The last case can only be max-n, as the key has matched kKeys by now; a new key without a
      // branch of its own would overwrite maxN.
      int64_t& field = key == "memory-limit"      ? settings.limits.memory
                       : key == "cpu-limit"       ? settings.limits.cpuSeconds
                       : key == "file-size-limit" ? settings.limits.fileSize
                       : key == "process-limit"   ? settings.limits.processes
                                                  : settings.maxN;
      field = count.value_or(0);
    }
    // The 0 or false stored for an unreadable value never reaches the caller, as settings is
    // dropped here.
    if (!good) {
      return tools::Unexpected{where + "'" + value + "' is no value of '" +
                               key + "'"};
    }
  }
  return settings;
}

}  // namespace roster
