/*
 * Draws a chart by running gnuplot in a temporary folder and publishing its PNG by rename.
 * drawChartFor() turns the outcome of drawPng() into messages and exit codes; drawPng() writes the
 * inputs, calls runGnuplot(), then has checkPng() verify the bytes. Between these steps an empty
 * string means success, and the first non-empty reason skips the rest of the drawing.
 */
#include "gnuplot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "tool_support.h"

extern char** environ;

namespace growth {

namespace {

// The CRC-32 of PNG chunks (ISO 3309, polynomial 0xedb88320).
uint32_t crc32(std::string_view bytes) {
  // Built once, on the first call. Entry n is what eight shift steps make of the byte n: 128
  // shifts down to 1 in seven steps, and the eighth gives t[128] = 0xedb88320.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffU;
  for (const char byte : bytes) {
    c = table[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
  }
  return c ^ 0xffffffffU;
}

// Reads four bytes, most significant first, so 00 00 01 02 gives 258. The caller must make sure
// that at + 4 does not pass the end.
uint32_t bigEndian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Where char is signed, a byte such as 0x89 would widen to a negative value without the cast
    // and set all the higher bits.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Runs gnuplot on script with its two arguments, its messages going to
// errors. Returns "" on success, otherwise the reason.
std::string runGnuplot(const std::string& script, const std::string& arg1,
                       const std::string& arg2, const std::string& errors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args{"gnuplot", "-c", script, arg1, arg2};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp() returns the error number instead of setting errno, hence strerror(spawnError)
  // below.
  const int spawnError =
      posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError == ENOENT) {
    return "gnuplot not found on PATH (Debian package gnuplot-nox)";
  }
  if (spawnError != 0) {
    return std::string("cannot run gnuplot: ") + std::strerror(spawnError);
  }
  int status = 0;
  // A signal can end waitpid() early with EINTR. After passing an interrupt on as SIGTERM the loop
  // waits again, so the child is reaped before drawPng() removes its folder.
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return "lost the gnuplot process";
    if (interrupted()) kill(pid, SIGTERM);
  }
  if (interrupted()) return "interrupted";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  std::string text;
  std::string last;
  if (readFileContent(errors, text).empty()) {
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) last = text.substr(start, end - start);
      start = end + 1;
    }
  }
  return "gnuplot failed" + (last.empty() ? std::string() : ": " + last);
}

}  // namespace

std::string checkPng(std::string_view content) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!content.starts_with(kSignature)) return "not a PNG file";
  size_t at = kSignature.size();
  bool first = true;
  for (;;) {
    // A chunk takes 12 bytes besides its data: length, type and CRC of 4 each. at never passes
    // content.size(), so the subtraction cannot wrap.
    if (content.size() - at < 12) {
      return "it ends inside a chunk, at byte " + std::to_string(at);
    }
    const uint32_t length = bigEndian(content, at);
    const std::string_view type = content.substr(at + 4, 4);
    // Comparing by subtraction keeps a huge length from overflowing a sum; with 20 bytes left, a
    // length up to 8 fits.
    if (length > 0x7fffffffU || content.size() - at - 12 < length) {
      return "it ends inside a chunk, at byte " + std::to_string(at);
    }
    if (first && type != "IHDR") return "its first chunk is not IHDR";
    first = false;
    // The CRC covers type and data but not the length field, and is stored right after the data.
    if (crc32(content.substr(at + 4, 4 + length)) !=
        bigEndian(content, at + 8 + length)) {
      return "the chunk at byte " + std::to_string(at) + " is damaged";
    }
    at += 12 + length;
    if (type == "IEND") {
      return at == content.size() ? "" : "bytes follow its IEND chunk";
    }
  }
}

std::string drawPng(const std::string& script, const std::string& data,
                    const std::filesystem::path& output) {
  if (std::string problem = targetProblem(output); !problem.empty()) {
    return output.string() + " " + problem;
  }
  // A rename works only within one file system, so the work folder sits in the target's own
  // directory; a bare file name has no parent and uses ".".
  const std::filesystem::path folder =
      output.has_parent_path() ? output.parent_path() : ".";
  std::string work = (folder / ".sortbench-chart-XXXXXX").string();
  if (mkdtemp(work.data()) == nullptr) {
    return "cannot create a temporary folder in " + folder.string() + ": " +
           std::strerror(errno);
  }
  const std::filesystem::path workDir = work;
  const std::filesystem::path scriptFile = workDir / "chart.gp";
  const std::filesystem::path dataFile = workDir / "chart.dat";
  const std::filesystem::path png = workDir / "chart.png";
  std::string error;
  if (std::string why = writeNewFile(scriptFile, script); !why.empty()) {
    error = "cannot write the chart's script: " + why;
  } else if (why = writeNewFile(dataFile, data); !why.empty()) {
    error = "cannot write the chart's data: " + why;
  } else if (error = runGnuplot(scriptFile.string(), png.string(),
                                dataFile.string(),
                                (workDir / "gnuplot.err").string());
             error.empty()) {
    std::string content;
    if (why = readFileContent(png.string(), content); !why.empty()) {
      error = "gnuplot wrote no chart: " + why;
    } else if (why = checkPng(content); !why.empty()) {
      error = "gnuplot did not write a whole chart: " + why;
    } else if (std::rename(png.c_str(), output.c_str()) != 0) {
      error = "cannot write " + output.string() + ": " + std::strerror(errno);
    }
  }
  // Reached after success and failure alike once the folder exists. On success the PNG has already
  // moved out; a cleanup error is dropped so that it cannot replace the result.
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
  return error;
}

int drawChartFor(std::string_view tool, const std::string& script,
                 const std::string& data, const std::filesystem::path& output) {
  const std::string why = drawPng(script, data, output);
  // Tested before why, so an interrupt gives kStopped rather than kFailed.
  if (interrupted()) {
    std::cerr << tool << ": interrupted, no chart drawn\n";
    return kStopped;
  }
  if (why.empty()) return 0;
  std::cerr << tool << ": no chart drawn: " << why << "\n";
  return kFailed;
}

}  // namespace growth
