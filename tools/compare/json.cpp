/*
 * Turns analysed results into JSON text by building strings from the inside out: each object
 * collects finished "key: value" members, and the finished text then becomes a member or an array
 * item one level further out. Each writer states its own nesting depth, so the depths of an outer
 * and an inner piece have to be kept in step by hand. The machine is read separately from the
 * report, which works from its arguments alone, so the context can be taken before the programs
 * run. What cannot be learned of the machine is left empty or out, or has a fallback, and does not
 * stop the report.
 */
#include "json.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "analysis.h"
#include "gnuplot.h"
#include "options.h"
#include "program.h"
#include "statistics.h"

#ifndef SORTBENCH_BUILD_TYPE
#define SORTBENCH_BUILD_TYPE ""
#endif

namespace compare {

namespace {

namespace fs = std::filesystem;

// A double as JSON holds it: the shortest text that reads back the same,
// null where JSON has no number for it.
std::string number(double value) {
  return std::isfinite(value) ? tools::exactNumber(value) : "null";
}

// The members of an object, written one per line at a depth of nesting.
class Object {
 public:
  // The depth is that of the object's own closing brace, two spaces a level; its members stand one
  // level deeper. At depth 2 the brace has four spaces and the members six. The opening brace gets
  // no indent, as it follows a key or the indent of a list.
  explicit Object(int depth) : depth_(depth) {}

  // A member whose value is already JSON.
  Object& raw(std::string_view key, const std::string& json) {
    // The key is escaped here but the value goes in as it is, so a caller must pass complete JSON.
    // Members keep the order of the calls, and a key added twice is written twice.
    members_.push_back(jsonString(key) + ": " + json);
    return *this;
  }
  Object& add(std::string_view key, std::string_view text) {
    return raw(key, jsonString(text));
  }
  // Needed for string literals: without this overload a const char* would convert to bool, a
  // standard conversion that wins over the one to string_view, and the member would read true.
  Object& add(std::string_view key, const char* text) {
    return raw(key, jsonString(text));
  }
  Object& add(std::string_view key, int64_t value) {
    return raw(key, std::to_string(value));
  }
  // Without its own overload an int would be ambiguous between the int64_t, bool and double ones.
  // Other integer types, such as size_t, have to be cast by the caller for the same reason.
  Object& add(std::string_view key, int value) {
    return raw(key, std::to_string(value));
  }
  Object& add(std::string_view key, bool value) {
    return raw(key, value ? "true" : "false");
  }
  Object& add(std::string_view key, double value) {
    return raw(key, number(value));
  }

  std::string text() const { return list('{', members_, '}', depth_); }

  // Items, each already JSON, as an array at depth.
  static std::string list(char open, const std::vector<std::string>& items,
                          char close, int depth) {
    // The braces make a string of the two characters, "{}" or "[]"; parentheses would take the
    // first as a count.
    if (items.empty()) return std::string{open, close};
    const std::string inner(2 * static_cast<size_t>(depth + 1), ' ');
    std::string text(1, open);
    for (size_t i = 0; i < items.size(); ++i) {
      // The comma goes before each item but the first, as JSON allows none after the last.
      text += (i == 0 ? "\n" : ",\n") + inner + items[i];
    }
    return text + "\n" + std::string(2 * static_cast<size_t>(depth), ' ') +
           close;
  }

 private:
  int depth_;
  std::vector<std::string> members_;
};

std::string contextText(const std::vector<AnalysedInput>& inputs,
                        const JsonContext& context) {
  Object object(1);
  object.add("date", context.date)
      .add("host_name", context.hostName)
      .add("executable", context.executable)
      .add("num_cpus", context.numCpus);
  // An unknown value leaves its member out, so that a reader does not take a zero for a
  // measurement.
  if (context.mhzPerCpu) object.add("mhz_per_cpu", *context.mhzPerCpu);
  if (context.cpuScalingEnabled) {
    object.add("cpu_scaling_enabled", *context.cpuScalingEnabled);
  }
  std::vector<std::string> caches;
  for (const CacheInfo& cache : context.caches) {
    // The array closes at depth 2, level with the context's members, so its objects are at depth
    // 3: braces at six spaces, members at eight.
    caches.push_back(Object(3)
                         .add("type", cache.type)
                         .add("level", cache.level)
                         .add("size", cache.size)
                         .add("num_sharing", cache.numSharing)
                         .text());
  }
  object.raw("caches", Object::list('[', caches, ']', 2));
  std::string load = "[";
  for (const double value : context.loadAverage) {
    // A size above 1 means that a value already follows the bracket. With no load known the result
    // is "[]".
    if (load.size() > 1) load += ',';
    load += number(value);
  }
  object.raw("load_avg", load + "]");
  object.add("library_build_type", context.libraryBuildType);
  // Sortbench's own, as the library's custom context writes them: strings.
  object.add("sortbench_version", context.version)
      .add("sortbench_build_type", context.buildType);
  std::string inputNames;
  for (const AnalysedInput& input : inputs) {
    inputNames += (inputNames.empty() ? "" : ",") + input.input->input;
  }
  object.add("sortbench_inputs", inputNames);
  object.add("sortbench_time",
             "real_time: a median time per sort in ns, of one round's "
             "samples (iterations) or of every round's (aggregates); "
             "cpu_time: the same, as CPU time is not measured");
  // The programs' bodies and datasheets come from the first input's results alone, so a label that
  // returns under the other inputs does not repeat its keys. The check keeps front() from being
  // called on an empty vector.
  if (!inputs.empty()) {
    for (const ProgramResult& result : inputs.front().input->results) {
      object.add("sortbench_body:" + result.program.label, result.program.body);
    }
    // The kind of sort, by its verdict: a string per field, keyed
    // "sortbench_datasheet:<label>:<field>" (its blanks as _); none for a
    // program whose verdict gave no datasheet.
    for (const ProgramResult& result : inputs.front().input->results) {
      for (const protocol::DatasheetField& field : result.datasheet) {
        std::string name = field.field;
        std::replace(name.begin(), name.end(), ' ', '_');
        object.add("sortbench_datasheet:" + result.program.label + ":" + name,
                   field.value);
      }
    }
    for (const ProgramResult& result : inputs.front().input->results) {
      if (!result.simulatedCaches.empty()) {
        // The caches of the *_per_element counters (--explain).
        object.add("sortbench_simulated_caches", result.simulatedCaches);
        // The first program that names its caches speaks for the report; the break keeps the key
        // from being written twice.
        break;
      }
    }
  }
  return object.text();
}

// What the entries of one program at one size share.
struct Entry {
  // The name and runName are equal here; an aggregate appends its own suffix to runName, and an
  // iteration uses the name unchanged.
  std::string name;
  std::string runName;
  int family = 0;
  int instance = 0;
  int repetitions = 0;
};

// These belong to the size and not to a round, so each iteration and aggregate of one size repeats
// the same counters. A group that was not measured is left out.
void addCounters(Object& object, const SizeResult& size) {
  if (size.counts) {
    object.add("compares", size.counts->compares)
        .add("swaps", size.counts->swaps)
        .add("copies", size.counts->copies);
  }
  if (size.instructions && std::isfinite(*size.instructions)) {
    object.add("instructions", *size.instructions);
  }
  if (size.explained) {
    // Per element, each as a user counter.
    object.add("instructions_per_element", size.explained->instructions)
        .add("branches_per_element", size.explained->branches)
        .add("mispredicted_per_element", size.explained->mispredicted)
        .add("d1_misses_per_element", size.explained->firstLevel)
        .add("ll_misses_per_element", size.explained->lastLevel);
  }
}

std::string iteration(const Entry& entry, const SizeResult& size, int index,
                      const std::vector<double>& samples) {
  // The samples are in seconds: a median of 0.0000025 becomes 2500 ns. The caller has already
  // dropped rounds without samples, so there is a median to take.
  const double ns = tools::median(samples) * 1e9;
  Object object(2);
  object.add("name", entry.name)
      .add("family_index", entry.family)
      .add("per_family_instance_index", entry.instance)
      .add("run_name", entry.runName)
      .add("run_type", "iteration")
      .add("repetitions", entry.repetitions)
      .add("repetition_index", index)
      .add("threads", 1)
      .add("iterations", static_cast<int64_t>(samples.size()))
      .add("real_time", ns)
      .add("cpu_time", ns)
      .add("time_unit", "ns");
  addCounters(object, size);
  return object.text();
}

std::string aggregate(const Entry& entry, const SizeResult& size,
                      std::string_view name, double seconds, int samples) {
  Object object(2);
  // With the run name "a/random/1000" the median's entry is "a/random/1000_median". There is no
  // repetition_index, since the value covers all rounds.
  object.add("name", entry.runName + "_" + std::string(name))
      .add("family_index", entry.family)
      .add("per_family_instance_index", entry.instance)
      .add("run_name", entry.runName)
      .add("run_type", "aggregate")
      .add("repetitions", entry.repetitions)
      .add("threads", 1)
      .add("aggregate_name", name)
      .add("aggregate_unit", "time")
      .add("iterations", static_cast<int64_t>(samples))
      .add("real_time", seconds * 1e9)
      .add("cpu_time", seconds * 1e9)
      .add("time_unit", "ns");
  addCounters(object, size);
  return object.text();
}

// The entries of every program and size of one input, the families
// numbered on from family.
void addEntries(const AnalysedInput& analysed, int& family,
                std::vector<std::string>& entries) {
  const InputResults& input = *analysed.input;
  const std::vector<ProgramAnalysis>& analysis = analysed.analysis;
  // The family advances with each program, even one whose sizes all lack a time, and goes on
  // through the next input. Three programs on two inputs get 0 to 2, then 3 to 5. The analysis is
  // indexed by the same p and k as the results, so both must keep the same order.
  for (size_t p = 0; p < input.results.size(); ++p, ++family) {
    const ProgramResult& result = input.results[p];
    for (size_t k = 0; k < result.sizes.size(); ++k) {
      const SizeResult& size = result.sizes[k];
      const std::optional<TimeSummary>& time = analysis[p][k].time;
      if (!time || !std::isfinite(time->median)) continue;
      std::vector<std::vector<double>> rounds = size.measured();
      // Works on a local copy, so the results stay whole. Dropping empty rounds first also closes
      // the gaps in the numbering: if rounds 0 and 2 have samples, they get the repetition indexes
      // 0 and 1 of 2 repetitions.
      std::erase_if(rounds, [](const std::vector<double>& samples) {
        return samples.empty();
      });
      Entry entry;
      entry.name = result.program.label + "/" + input.input + "/" +
                   std::to_string(size.N);
      entry.runName = entry.name;
      entry.family = family;
      // The position among all sizes, so a skipped size leaves a gap and the others keep their
      // index.
      entry.instance = static_cast<int>(k);
      entry.repetitions = static_cast<int>(rounds.size());
      for (size_t r = 0; r < rounds.size(); ++r) {
        entries.push_back(
            iteration(entry, size, static_cast<int>(r), rounds[r]));
      }
      entries.push_back(
          aggregate(entry, size, "median", time->median, time->samples));
      entries.push_back(
          aggregate(entry, size, "ci_low", time->low, time->samples));
      entries.push_back(
          aggregate(entry, size, "ci_high", time->high, time->samples));
    }
  }
}

// A file's first line, without the blanks around it; none when it cannot
// be read.
std::optional<std::string> firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  const size_t start = line.find_first_not_of(" \t\r");
  // A blank line gives an empty string, which callers can tell from a file that could not be read.
  if (start == std::string::npos) return std::string();
  return line.substr(start, line.find_last_not_of(" \t\r") - start + 1);
}

// The local time as the library writes it: 2024-05-01T12:30:00+02:00.
std::string localDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "";
  char text[64];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) {
    return "";
  }
  std::string date = text;
  // +0200 becomes +02:00.
  if (date.size() >= 5 &&
      (date[date.size() - 5] == '+' || date[date.size() - 5] == '-')) {
    // Without a known zone %z writes nothing and the text ends as in "30:00"; the fifth character
    // from the end is then no sign, and no colon is added.
    date.insert(date.size() - 2, ":");
  }
  return date;
}

std::optional<int64_t> cpuMhz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // The first such line decides, whatever the other CPUs run at; if it cannot be read as a
    // positive number, the search ends without a value.
    if (!line.starts_with("cpu MHz")) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double mhz = std::strtod(line.c_str() + colon + 1, &end);
    if (end == line.c_str() + colon + 1 || !std::isfinite(mhz) || mhz <= 0) {
      return std::nullopt;
    }
    return std::llround(mhz);
  }
  return std::nullopt;
}

// Enabled when a CPU's governor is not "performance"; unknown when no
// governor can be read.
std::optional<bool> cpuScaling(int cpus) {
  std::optional<bool> enabled;
  for (int cpu = 0; cpu < cpus; ++cpu) {
    const std::optional<std::string> governor =
        firstLine("/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                  "/cpufreq/scaling_governor");
    if (!governor) continue;
    // Once true it stays true: governors read as performance, powersave, performance give false,
    // true, true. A CPU without a readable governor changes nothing, so if none can be read the
    // answer stays unknown.
    enabled = enabled.value_or(false) || *governor != "performance";
  }
  return enabled;
}

// "32K" as bytes; none when it is not a size.
std::optional<int64_t> cacheSize(const std::string& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || value < 0) return std::nullopt;
  // All that follows the number must be a known unit: "32K" gives 32 * 1024 = 32768 and a bare
  // "512" gives 512, but "32KB" gives none.
  const std::string unit(end);
  if (unit.empty()) return value;
  if (unit == "K") return value * 1024;
  if (unit == "M") return value * 1024 * 1024;
  if (unit == "G") return value * 1024 * 1024 * 1024;
  return std::nullopt;
}

// The CPUs in a map like "00000000,0000000f".
std::optional<int> cpusInMap(const std::string& map) {
  int cpus = 0;
  for (const char c : map) {
    if (c == ',') continue;
    // Taken one hex digit at a time, so a map may be longer than an integer type holds. In
    // "00000000,0000000f" the f has four bits set and the zeros none: 4 CPUs.
    const char digit[] = {c, '\0'};
    char* end = nullptr;
    const unsigned long bits = std::strtoul(digit, &end, 16);
    if (end == digit) return std::nullopt;
    cpus += std::popcount(bits);
  }
  return cpus;
}

std::vector<CacheInfo> caches() {
  std::vector<CacheInfo> found;
  for (int index = 0;; ++index) {
    const fs::path folder =
        "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
    std::error_code ec;
    // The folders are numbered from 0 without a known end, so the first one missing ends the loop.
    // The error code makes a failed lookup count as missing instead of throwing.
    if (!fs::is_directory(folder, ec)) break;
    const auto type = firstLine(folder / "type");
    const auto level = firstLine(folder / "level");
    const auto size = firstLine(folder / "size");
    const auto map = firstLine(folder / "shared_cpu_map");
    // A cache with an unreadable field is passed over, and the later ones are still tried.
    if (!type || !level || !size || !map) continue;
    const std::optional<int64_t> bytes = cacheSize(*size);
    const std::optional<int> sharing = cpusInMap(*map);
    char* end = nullptr;
    const long levelNumber = std::strtol(level->c_str(), &end, 10);
    if (!bytes || !sharing || end == level->c_str() || *end != '\0') {
      continue;
    }
    found.push_back({*type, static_cast<int>(levelNumber), *bytes, *sharing});
  }
  return found;
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string quoted = "\"";
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the end
  // of the text fails its test without a separate length check. The unsigned type keeps bytes from
  // 0x80 up from comparing as negative.
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
  };
  const auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = byte(i);
    if (c < 0x80) {
      switch (c) {
        case '"':
          quoted += "\\\"";
          break;
        case '\\':
          quoted += "\\\\";
          break;
        case '\b':
          quoted += "\\b";
          break;
        case '\f':
          quoted += "\\f";
          break;
        case '\n':
          quoted += "\\n";
          break;
        case '\r':
          quoted += "\\r";
          break;
        case '\t':
          quoted += "\\t";
          break;
        default:
          if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
          } else {
            quoted += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // The length of a valid UTF-8 sequence starting here (no overlong
    // forms, no surrogates, nothing above U+10FFFF), or 0.
    size_t length = 0;
    const unsigned char second = byte(i + 1);
    // Lead bytes 0xC0 and 0xC1 could start only overlong forms, so they match no branch.
    if (c >= 0xC2 && c <= 0xDF) {
      length = continuation(i + 1) ? 2 : 0;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // After 0xE0 a second byte below 0xA0 would be overlong, and after 0xED one above 0x9F a
      // surrogate. E2 82 AC passes with length 3.
      const bool ok = (c == 0xE0   ? second >= 0xA0
                       : c == 0xED ? second <= 0x9F
                                   : true) &&
                      continuation(i + 1) && continuation(i + 2);
      length = ok ? 3 : 0;
    } else if (c >= 0xF0 && c <= 0xF4) {
      const bool ok = (c == 0xF0   ? second >= 0x90
                       : c == 0xF4 ? second <= 0x8F
                                   : true) &&
                      continuation(i + 1) && continuation(i + 2) &&
                      continuation(i + 3);
      length = ok ? 4 : 0;
    }
    if (length == 0) {
      // Skips one byte and not the whole attempt, so a valid character right after a broken one
      // survives. E2 82 at the end of the text gives two replacements.
      quoted += "\\ufffd";
      ++i;
    } else {
      quoted.append(text.substr(i, length));
      i += length;
    }
  }
  return quoted + "\"";
}

JsonContext machineContext() {
  JsonContext context;
  context.date = localDate();
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so a name that fills it still ends in a null.
  if (gethostname(host, sizeof host - 1) == 0) context.hostName = host;
  context.executable = kTool;
  context.numCpus =
      static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  context.mhzPerCpu = cpuMhz();
  // Needs numCpus, set above, as the number of CPUs to ask.
  context.cpuScalingEnabled = cpuScaling(context.numCpus);
  context.caches = caches();
  std::array<double, 3> load{};
  // The call may give fewer than three averages; the list then stays empty, since a partial one
  // could not be told apart.
  if (getloadavg(load.data(), 3) == 3) {
    context.loadAverage.assign(load.begin(), load.end());
  }
  context.buildType = SORTBENCH_BUILD_TYPE;
  // Every build type but "Debug" counts as release, RelWithDebInfo too.
  context.libraryBuildType = context.buildType == "Debug" ? "debug" : "release";
  context.version = std::string(program::kVersion);
  return context;
}

std::string jsonReport(const std::vector<AnalysedInput>& inputs,
                       const JsonContext& context) {
  std::vector<std::string> entries;
  int family = 0;
  // One family counter runs through all inputs, so no two programs or inputs share a number.
  for (const AnalysedInput& input : inputs) addEntries(input, family, entries);
  return Object(0)
             .raw("context", contextText(inputs, context))
             .raw("benchmarks", Object::list('[', entries, ']', 1))
             .text() +
         "\n";
}

}  // namespace compare
