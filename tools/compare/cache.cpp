/*
 * Names a run by hashing what it depends on, and stores its outcome as a text entry in a file of
 * that name. runKey makes the key, keepRun writes the text of keptRunText under it, and
 * readKeptRun passes the file back through readKeptRunText. Writer and reader share no table of
 * fields, so the order and names in one must match the other. Failures here surface as an empty
 * optional or as nothing kept, not as an error.
 */
#include "cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "files.h"
#include "splitmix.h"

namespace compare {

namespace {

namespace fs = std::filesystem;

// The first line of every entry; a new format is a new line, and an entry
// of another format is none.
constexpr std::string_view kFormat = "sortbench-compare kept run 1";

// The environment variables that change what a kept run gives.
constexpr const char* kReadVariables[] = {"SORTBENCH_VERDICT_WORK_CLOCK"};

// A hash of 128 bits of a stream of bytes: two splitmix lanes, each fed
// every 8 bytes and the length. Not a cryptographic one: it tells builds
// apart, it does not stand against a forger.
class Hash {
 public:
  // Packs bytes lowest first, so the result does not depend on the machine's byte order. Ten bytes
  // give one full word, one word of two bytes padded with zeros, and then the length 10.
  void add(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); i += 8) {
      uint64_t word = 0;
      for (size_t j = 0; j < 8 && i + j < bytes.size(); ++j) {
        word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i + j]))
                << (8 * j);
      }
      mix(word);
    }
    // The length separates inputs that the padding makes alike: "a" and "a" followed by a zero
    // byte both pack to 0x61, but end with 1 and 2. It also marks where one add stops, so "ab",
    // "c" differs from "a", "bc".
    mix(bytes.size());
  }

  std::string hex() const {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(splitmix::mix(a_ ^ b_)),
                  static_cast<unsigned long long>(splitmix::mix(b_ + a_)));
    return text;
  }

 private:
  void mix(uint64_t word) {
    // The second lane takes in the new value of the first, so the order of these two lines is part
    // of the hash. Changing either changes the keys and check lines, and entries already kept are
    // no longer found.
    a_ = splitmix::mix(a_ ^ word) + splitmix::kGolden;
    b_ = splitmix::mix(b_ + word * 0xff51afd7ed558ccd) ^ a_;
  }

  uint64_t a_ = 0x6b657074;  // "kept"
  uint64_t b_ = 0x72756e73;  // "runs"
};

// Adds the content of file to hash under its role; false when it cannot
// be read.
bool addFile(Hash& hash, std::string_view role, const fs::path& file) {
  std::string content;
  if (!tools::readFile(file, content, std::string::npos).empty()) return false;
  hash.add(role);
  hash.add(content);
  return true;
}

// Reads "<name> <number>\n" at text[at], moving at past it.
std::optional<long long> numberField(const std::string& text, size_t& at,
                                     std::string_view name) {
  // The space is compared too, so a longer name with the same beginning does not match. Both field
  // readers leave at no further than the end of text, which compare needs in order not to throw.
  if (text.compare(at, name.size() + 1, std::string(name) + " ") != 0) {
    return std::nullopt;
  }
  const size_t start = at + name.size() + 1;
  const size_t end = text.find('\n', start);
  // An empty number is refused here, because strtoll would turn it into 0 with nothing left over.
  if (end == std::string::npos || end == start) return std::nullopt;
  const std::string digits = text.substr(start, end - start);
  char* stop = nullptr;
  const long long value = std::strtoll(digits.c_str(), &stop, 10);
  if (*stop != '\0') return std::nullopt;
  at = end + 1;
  return value;
}

// Reads "<name> <bytes>\n<bytes of content>\n" at text[at], or
// "<name> -1\n" for none, moving at past it.
std::optional<std::optional<std::string>> bytesField(const std::string& text,
                                                     size_t& at,
                                                     std::string_view name) {
  const std::optional<long long> size = numberField(text, at, name);
  if (!size || *size < -1) return std::nullopt;
  // The outer optional is empty for a malformed field, the inner one for a field written as
  // absent.
  if (*size == -1) return std::optional<std::string>{};
  const auto bytes = static_cast<size_t>(*size);
  // The size is checked before the closing newline is looked at. Content is taken by count, so it
  // may hold newlines itself: after "output 3\n" the three bytes "a\nb" are read whole.
  if (text.size() - at < bytes + 1 || text[at + bytes] != '\n') {
    return std::nullopt;
  }
  std::string content = text.substr(at, bytes);
  at += bytes + 1;
  return std::optional<std::string>{std::move(content)};
}

// Absent and empty stay distinct: no content gives "data -1\n", empty content "data 0\n\n".
std::string bytesText(std::string_view name,
                      const std::optional<std::string>& content) {
  if (!content) return std::string(name) + " -1\n";
  return std::string(name) + " " + std::to_string(content->size()) + "\n" +
         *content + "\n";
}

// The check line's hash of the entry's text before it.
std::string checkOf(std::string_view text) {
  Hash hash;
  hash.add(text);
  return hash.hex();
}

}  // namespace

std::string defaultCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative path is passed over for HOME, as it would name another folder from each working
  // directory.
  if (cache != nullptr && cache[0] == '/') {
    return (fs::path(cache) / "sortbench").string();
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return (fs::path(home) / ".cache" / "sortbench").string();
  }
  return "";
}

std::optional<std::string> runKey(const std::string& kind,
                                  const std::vector<std::string>& files,
                                  const std::vector<std::string>& arguments) {
  Hash hash;
  hash.add(kFormat);
  hash.add(kind);
  for (const std::string& file : files) {
    if (file.empty()) {
      // An empty name still adds a word, so the files after it keep their place in the key.
      hash.add("none");
    } else if (!addFile(hash, "file", file)) {
      return std::nullopt;
    }
  }
  // What the last program may run, beside it.
  if (!files.empty() && !files.back().empty()) {
    const fs::path runner = fs::path(files.back()).parent_path() / "runner";
    std::error_code ec;
    if (fs::is_directory(runner, ec)) {
      std::vector<fs::path> found;
      for (auto it = fs::recursive_directory_iterator(runner, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) found.push_back(it->path());
      }
      // A walk cut short by an error would give a key that leaves out some files, so there is
      // none.
      if (ec) return std::nullopt;
      // Directory iteration has no specified order; without the sort the same files could give
      // different keys.
      std::sort(found.begin(), found.end());
      for (const fs::path& file : found) {
        // The path relative to runner is the role, so renaming a file inside changes the key while
        // moving the whole folder does not.
        if (!addFile(hash, fs::relative(file, runner, ec).string(), file)) {
          return std::nullopt;
        }
      }
    }
  }
  for (const std::string& argument : arguments) {
    hash.add("argument");
    hash.add(argument);
  }
  for (const char* variable : kReadVariables) {
    const char* value = std::getenv(variable);
    hash.add(variable);
    // The "=" keeps a variable set to the text "unset" apart from one that is not set.
    hash.add(value == nullptr ? "unset" : std::string("=") + value);
  }
  return hash.hex();
}

std::string keptRunText(const std::string& key, const KeptRun& run) {
  const tools::ProcessOutcome& outcome = run.outcome;
  std::string text = std::string(kFormat) + "\nkey " + key + "\n";
  text += "end " + std::to_string(static_cast<int>(outcome.end)) + "\n";
  text += "status " + std::to_string(outcome.status) + "\n";
  text += "signal " + std::to_string(outcome.signal) + "\n";
  text += bytesText("output", outcome.output);
  text += bytesText("errors", outcome.errors);
  text += bytesText("data", run.dataFile);
  return text + "check " + checkOf(text) + "\n";
}

std::optional<KeptRun> readKeptRunText(const std::string& key,
                                       const std::string& text) {
  // The key inside the entry must match as well, so a file copied to another key's name is
  // refused.
  const std::string head = std::string(kFormat) + "\nkey " + key + "\n";
  if (!text.starts_with(head)) return std::nullopt;
  size_t at = head.size();
  KeptRun run;
  const auto end = numberField(text, at, "end");
  const auto status = numberField(text, at, "status");
  const auto signal = status ? numberField(text, at, "signal") : std::nullopt;
  // The range is checked before the cast to End, with kNotStarted as the highest value accepted.
  if (!end || !status || !signal || *end < 0 ||
      *end > static_cast<long long>(tools::ProcessOutcome::End::kNotStarted)) {
    return std::nullopt;
  }
  run.outcome.end = static_cast<tools::ProcessOutcome::End>(*end);
  run.outcome.status = static_cast<int>(*status);
  run.outcome.signal = static_cast<int>(*signal);
  auto output = bytesField(text, at, "output");
  auto errors = output ? bytesField(text, at, "errors") : std::nullopt;
  auto data = errors ? bytesField(text, at, "data") : std::nullopt;
  // Only the data file may be absent; output and errors written as -1 make the entry invalid.
  if (!data || !*output || !*errors) return std::nullopt;
  run.outcome.output = std::move(**output);
  run.outcome.errors = std::move(**errors);
  run.dataFile = std::move(*data);
  // The comparison runs to the end of text, so bytes after the check line refuse the entry as much
  // as a wrong hash does.
  if (text.compare(at, std::string::npos,
                   "check " + checkOf(std::string_view(text).substr(0, at)) +
                       "\n") != 0) {
    return std::nullopt;
  }
  return run;
}

std::optional<KeptRun> readKeptRun(const std::string& folder,
                                   const std::string& key) {
  // Without this, an empty folder would make the path the bare key, looked up in the working
  // directory.
  if (folder.empty()) return std::nullopt;
  std::string text;
  if (!tools::readFile(fs::path(folder) / key, text, std::string::npos)
           .empty()) {
    return std::nullopt;
  }
  return readKeptRunText(key, text);
}

void keepRun(const std::string& folder, const std::string& key,
             const KeptRun& run) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The error code decides, since create_directories also returns false when the folder already
  // exists.
  if (ec) return;
  // Nothing to say of a failure: the run is made again next time.
  (void)tools::replaceFile(fs::path(folder) / key, keptRunText(key, run));
}

}  // namespace compare
