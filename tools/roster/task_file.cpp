#include "task_file.h"

#include "key_lines.h"

namespace roster {

std::string taskText(const TaskSpec& spec) {
  std::string text(kTaskFormat);
  text += '\n';
  addKeyLine(text, "name", spec.name);
  addKeyLine(text, "body", spec.body);
  addKeyLine(text, "base", spec.base);
  addKeyLine(text, "sanitize", spec.sanitize ? "yes" : "no");
  addKeyLine(text, "sandbox", spec.sandbox ? "yes" : "no");
  addKeyLine(text, "time-limit", secondsText(spec.timeLimit));
  addKeyLine(text, "memory-limit", std::to_string(spec.limits.memory));
  addKeyLine(text, "cpu-limit", std::to_string(spec.limits.cpuSeconds));
  addKeyLine(text, "file-size-limit", std::to_string(spec.limits.fileSize));
  addKeyLine(text, "process-limit", std::to_string(spec.limits.processes));
  addKeyLine(text, "max-n", std::to_string(spec.maxN));
  addKeyLine(text, "seed", spec.seed);
  text.append(kEndLine).push_back('\n');
  return text;
}

tools::Expected<TaskSpec, std::string> readTask(std::string_view text) {
  const auto pairs = readKeyLines(text, kTaskFormat);
  if (!pairs) return tools::Unexpected{pairs.error()};
  TaskSpec spec;
  // Every key once, in the order written.
  constexpr std::string_view kKeys[] = {
      "name",          "body",      "base",
      "sanitize",      "sandbox",   "time-limit",
      "memory-limit",  "cpu-limit", "file-size-limit",
      "process-limit", "max-n",     "seed"};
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
      spec.name = value;
      good = !value.empty();
    } else if (key == "body") {
      spec.body = value;
      good = !value.empty();
    } else if (key == "base") {
      spec.base = value;
      good = !value.empty();
    } else if (key == "sanitize" || key == "sandbox") {
      const std::optional<bool> yes = readYesNo(value);
      good = yes.has_value();
      (key == "sanitize" ? spec.sanitize : spec.sandbox) = yes.value_or(false);
    } else if (key == "time-limit") {
      const std::optional<double> seconds = readSecondsValue(value);
      good = seconds.has_value();
      spec.timeLimit = seconds.value_or(0);
    } else if (key == "seed") {
      spec.seed = value;
    } else {
      const std::optional<int64_t> count = readCount(value);
      good = count.has_value();
      int64_t& field = key == "memory-limit"      ? spec.limits.memory
                       : key == "cpu-limit"       ? spec.limits.cpuSeconds
                       : key == "file-size-limit" ? spec.limits.fileSize
                       : key == "process-limit"   ? spec.limits.processes
                                                  : spec.maxN;
      field = count.value_or(0);
    }
    if (!good) {
      return tools::Unexpected{where + "'" + value + "' is no value of '" +
                               key + "'"};
    }
  }
  return spec;
}

}  // namespace roster
