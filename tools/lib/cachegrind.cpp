/*
 * Turns cachegrind runs into the cost of one sorted element. One run does the sorts and another as
 * many empty sorts; each is started with the options from cachegrindArguments, and
 * readCachegrindFile passes the text it wrote to readCachegrindOutput. explainedOf then subtracts
 * the second run's counts from the first's and divides by the elements sorted. Both runs need
 * simulate set, because a simulation event absent from either leaves no result. A failed read
 * comes back as text, a figure that cannot be computed as an empty optional.
 */
#include "cachegrind.h"

#include <charconv>

#include "files.h"
#include "text.h"

namespace tools {

namespace {

// The events that make each figure of an element's cost, summed.
constexpr std::string_view kInstructions[] = {"Ir"};
constexpr std::string_view kBranches[] = {"Bc", "Bi"};
constexpr std::string_view kMispredicted[] = {"Bcm", "Bim"};
constexpr std::string_view kFirstLevel[] = {"D1mr", "D1mw"};
// Unlike kFirstLevel, which holds data misses alone, this sum includes the instruction fetches
// that missed, ILmr.
constexpr std::string_view kLastLevel[] = {"ILmr", "DLmr", "DLmw"};

// The words of text, split at blanks.
std::vector<std::string_view> words(std::string_view text) {
  // The views point into the characters of text, so they must not outlive that buffer.
  std::vector<std::string_view> found;
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && text[start] == ' ') ++start;
    size_t end = start;
    while (end < text.size() && text[end] != ' ') ++end;
    // Blanks at the end of text leave start and end both at its size; the test keeps them from
    // adding an empty word.
    if (end > start) found.push_back(text.substr(start, end - start));
    start = end;
  }
  return found;
}

// The whole number at the start of text, which it removes with the blanks
// before it; none when there is none.
std::optional<int64_t> number(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for int64_t ends here as well as a missing digit. The blanks are already
  // removed by then.
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

// A "desc:" line's cache, "I1 cache:         32768 B, 64 B, 8-way
// associative"; none when it describes something else.
std::optional<SimulatedCache> cacheOf(std::string_view text) {
  constexpr std::string_view kCache = " cache:";
  const size_t at = text.find(kCache);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  SimulatedCache cache;
  cache.name = std::string(text.substr(0, at));
  text.remove_prefix(at + kCache.size());
  std::optional<int64_t> bytes;
  std::optional<int64_t> line;
  std::optional<int64_t> ways;
  // The order matters, as each step consumes what the next one reads. From "32768 B, 64 B, 8-way",
  // number takes 32768, the three characters " B," are dropped, and number then skips the blank
  // and takes 64.
  if (!(bytes = number(text)) || !text.starts_with(" B,") ||
      !(text.remove_prefix(3), line = number(text)) ||
      !text.starts_with(" B,") ||
      !(text.remove_prefix(3), ways = number(text)) ||
      !text.starts_with("-way")) {
    return std::nullopt;
  }
  cache.bytes = *bytes;
  cache.lineBytes = *line;
  cache.ways = *ways;
  return cache;
}

// The sum of the events named, per element; none when one is missing.
std::optional<double> figure(const CachegrindCount& body,
                             const CachegrindCount& empty, const auto& names,
                             double elements) {
  double sum = 0;
  for (const std::string_view name : names) {
    const auto b = body.events.find(name);
    const auto e = empty.events.find(name);
    // An absent event gives no figure rather than counting as zero, which would pass for a real
    // measurement.
    if (b == body.events.end() || e == empty.events.end()) return std::nullopt;
    // Start-up and other work common to both runs cancels out here. With 50000 against 10000
    // instructions over 1000 elements, the figure is 40.
    sum += b->second - e->second;
  }
  return sum / elements;
}

// "48 KiB": a cache's size in the largest unit that holds it whole.
std::string bytesText(int64_t bytes) {
  // Zero is a multiple of every unit, so the test for a positive size sends it to plain bytes.
  // 1572864 is no whole number of MiB and becomes "1536 KiB".
  if (bytes > 0 && bytes % (int64_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes > 0 && bytes % 1024 == 0) {
    return std::to_string(bytes / 1024) + " KiB";
  }
  return std::to_string(bytes) + " B";
}

}  // namespace

std::vector<std::string> cachegrindArguments(
    bool simulate, const std::filesystem::path& outFile) {
  // No gdbserver: its pipes in the temporary folder would outlive a run
  // stopped with SIGKILL.
  std::vector<std::string> args{"--tool=cachegrind", "--vgdb=no"};
  if (simulate) {
    // Without these two options the output lacks the branch and cache miss events that explainedOf
    // requires.
    args.insert(args.end(), {"--cache-sim=yes", "--branch-sim=yes"});
  } else {
    // The instruction count needs no cache simulation.
    args.emplace_back("--cache-sim=no");
  }
  args.push_back("--cachegrind-out-file=" + outFile.string());
  return args;
}

Expected<CachegrindCount, std::string> readCachegrindOutput(
    std::string_view text) {
  CachegrindCount count;
  std::vector<std::string_view> names;
  bool summed = false;
  for (const std::string_view line : wholeLines(text)) {
    constexpr std::string_view kDesc = "desc: ";
    constexpr std::string_view kEvents = "events: ";
    constexpr std::string_view kSummary = "summary: ";
    if (line.starts_with(kDesc)) {
      // A description that is not of a cache is passed over, not treated as an error.
      if (auto cache = cacheOf(line.substr(kDesc.size()))) {
        count.caches.push_back(std::move(*cache));
      }
    } else if (line.starts_with(kEvents)) {
      names = words(line.substr(kEvents.size()));
    } else if (line.starts_with(kSummary)) {
      const std::vector<std::string_view> values =
          words(line.substr(kSummary.size()));
      // The values are matched to names by position, so the events line must come before the
      // summary and hold as many words.
      if (names.empty() || values.size() != names.size()) {
        return Unexpected{
            std::string("its summary line does not hold a number per event")};
      }
      for (size_t i = 0; i < names.size(); ++i) {
        std::string_view value = values[i];
        const std::optional<int64_t> n = number(value);
        // Characters left after the digits, as in "12x", reject the value too. number shortened
        // only the copy, so the message can still quote the whole word.
        if (!n || !value.empty()) {
          return Unexpected{"its summary line holds '" +
                            std::string(values[i]) + "', not a count"};
        }
        count.events[std::string(names[i])] = static_cast<double>(*n);
      }
      summed = true;
    }
  }
  // Output that stops before its summary is refused here, even if its events line was read.
  if (!summed) return Unexpected{std::string("it has no summary line")};
  return count;
}

Expected<CachegrindCount, std::string> readCachegrindFile(
    const std::filesystem::path& path) {
  std::string content;
  if (std::string why = readFile(path, content); !why.empty()) {
    return Unexpected{"cachegrind's output cannot be read: " + why};
  }
  auto count = readCachegrindOutput(content);
  if (!count) return Unexpected{"cachegrind's output: " + count.error()};
  // count owns its strings, so it stays valid once content is destroyed.
  return count;
}

std::optional<protocol::Explained> explainedOf(const CachegrindCount& body,
                                               const CachegrindCount& empty,
                                               int64_t sorts, int64_t N) {
  if (N < 1 || sorts < 1) return std::nullopt;
  // Both factors are converted before the multiplication, so a large product cannot overflow
  // int64_t.
  const double elements = static_cast<double>(sorts) * static_cast<double>(N);
  const auto instructions = figure(body, empty, kInstructions, elements);
  const auto branches = figure(body, empty, kBranches, elements);
  const auto mispredicted = figure(body, empty, kMispredicted, elements);
  const auto firstLevel = figure(body, empty, kFirstLevel, elements);
  const auto lastLevel = figure(body, empty, kLastLevel, elements);
  if (!instructions || !branches || !mispredicted || !firstLevel ||
      !lastLevel) {
    return std::nullopt;
  }
  return protocol::Explained{
      N, *instructions, *branches, *mispredicted, *firstLevel, *lastLevel};
}

std::string cachesText(const std::vector<SimulatedCache>& caches) {
  std::string text;
  for (const SimulatedCache& cache : caches) {
    if (!text.empty()) text += ", ";
    text += cache.name + " " + bytesText(cache.bytes) + " (" +
            std::to_string(cache.lineBytes) + " B lines, " +
            std::to_string(cache.ways) + "-way)";
  }
  return text;
}

}  // namespace tools
