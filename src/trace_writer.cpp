/*
 * Turns a recorded sort into a JSON text and starts the program that does the recording.
 * parseSize() checks the requested size, inputOf() builds the array to sort, and document() joins
 * that initial array and the recorded operations into one string, built by the append helpers,
 * which add to the end of a string passed by reference. writeTrace() uses none of these: it
 * replaces the running process with a verdict executable of the same file name, handing on the
 * size and input as options.
 */
#include "trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "helper_folders.h"
#include "program.h"
#include "sweep_data.h"
#include "sweep_format.h"

namespace sortbench_trace {

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 always suffice and
// the error code needs no check. to_chars() writes no terminator, hence the append by range.
void appendNumber(std::string& out, int64_t value) {
  char digits[24];
  const auto [end, failed] =
      std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// text as a JSON string: quoted, with quotes, backslashes and control
// characters escaped.
void appendString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[(c >> 4) & 0xf]);
      out.push_back(kHex[c & 0xf]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// The name of a memory in the document: "array", "buffer 1", "value".
void appendMemory(std::string& out, int32_t memory) {
  if (memory == kArray) {
    out.append("\"array\"");
  } else if (memory == kValue) {
    out.append("\"value\"");
  } else {
    out.append("\"buffer ");
    appendNumber(out, memory);
    out.push_back('"');
  }
}

// Begins with a comma, so the object must already hold a member. The name is not escaped and must
// be plain text.
void appendField(std::string& out, std::string_view name, int64_t value) {
  out.append(", \"").append(name).append("\": ");
  appendNumber(out, value);
}

void appendOperation(std::string& out, const Operation& op) {
  switch (op.kind) {
    case Kind::kCompare:
      out.append("{\"op\": \"compare\"");
      appendField(out, "x", op.i);
      appendField(out, "y", op.j);
      appendField(out, "result", op.value);
      break;
    case Kind::kSwap:
      out.append("{\"op\": \"swap\"");
      appendField(out, "i", op.i);
      appendField(out, "j", op.j);
      // A swap outside the array names its memory; one whose two elements
      // lie apart names each.
      if (op.from == op.to && op.from != kArray) {
        out.append(", \"in\": ");
        appendMemory(out, op.from);
      } else if (op.from != op.to) {
        out.append(", \"i_in\": ");
        appendMemory(out, op.from);
        out.append(", \"j_in\": ");
        appendMemory(out, op.to);
      }
      break;
    case Kind::kCopy:
      out.append("{\"op\": \"copy\", \"from\": ");
      appendMemory(out, op.from);
      // A held value has no index worth giving, as it belongs to no array or buffer. The
      // destination needs no such test: the recorder places whatever is written in the array or in
      // a numbered buffer.
      if (op.from != kValue) appendField(out, "i", op.i);
      out.append(", \"to\": ");
      appendMemory(out, op.to);
      appendField(out, "j", op.j);
      appendField(out, "value", op.value);
      break;
  }
  out.push_back('}');
}

}  // namespace

std::optional<int32_t> parseSize(std::string_view text, std::string& error) {
  int32_t size = 0;
  const auto [end, failed] =
      std::from_chars(text.data(), text.data() + text.size(), size);
  // from_chars() stops at the first character that is no digit, so the test of end rejects "12x";
  // empty or overflowing text sets failed.
  if (failed == std::errc() && end == text.data() + text.size() && size >= 1 &&
      size <= kMaxSize) {
    return size;
  }
  error = "option '--trace' takes a size from 1 to " +
          std::to_string(kMaxSize) + ", not '" + std::string(text) + "'";
  return std::nullopt;
}

std::vector<int32_t> inputOf(inputs::Pattern pattern, int32_t N) {
  std::vector<int32_t> values(static_cast<size_t>(N));
  // True for powers of two from 2 to 1048576: 8 & 7 is 0, but 12 & 11 is 8. Random input of
  // another size, 1 included, is drawn from rand() in whatever state the caller left it.
  const bool sweepSize = N >= sweep::sizeOfPass(0) &&
                         N <= sweep::sizeOfPass(sweep::kPasses - 1) &&
                         (N & (N - 1)) == 0;
  if (pattern == inputs::Pattern::kRandom && !sweepSize) {
    generateValues(values.data(), N);
  } else {
    inputs::generate(pattern, values.data(), N);
  }
  return values;
}

std::string document(std::string_view program, std::string_view input,
                     const std::vector<int32_t>& initial,
                     const std::vector<Operation>& operations) {
  std::string out = "{\"program\": ";
  appendString(out, program);
  out.append(", \"input\": ");
  appendString(out, input);
  appendField(out, "N", static_cast<int64_t>(initial.size()));
  out.append(", \"initial\": [");
  for (size_t k = 0; k < initial.size(); ++k) {
    if (k > 0) out.append(", ");
    appendNumber(out, initial[k]);
  }
  out.append("], \"operations\": [");
  for (size_t k = 0; k < operations.size(); ++k) {
    out.append(k > 0 ? ",\n" : "\n");
    appendOperation(out, operations[k]);
  }
  // Without operations the list closes at once as "[]"; otherwise the bracket gets its own line
  // after the last operation.
  out.append(operations.empty() ? "]}\n" : "\n]}\n");
  return out;
}

// Returns only on failure, since a successful execv() never comes back.
int writeTrace(inputs::Pattern pattern, int32_t N) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    program::say("cannot find this program's verdict, which traces: " +
                 error.message());
    return program::kFailed;
  }
  const fs::path folder = self.parent_path();
  const fs::path beside = folder / protocol::kVerdictFolder / self.filename();
  const fs::path installed = folder / ".." / protocol::kInstalledHelpers /
                             protocol::kVerdictFolder / self.filename();
  std::string name = program::name();
  std::string size = std::to_string(N);
  // Indexed by the enumerator's value, so kInputs must keep the order of Pattern.
  std::string input(inputs::kInputs[static_cast<size_t>(pattern)].name);
  char trace[] = "--trace";
  char inputOption[] = "--input";
  char* const arguments[] = {name.data(), trace,        size.data(),
                             inputOption, input.data(), nullptr};
  // Replacing the process discards unwritten stdio output, so it is flushed first.
  std::fflush(stdout);
  for (const fs::path& verdict : {beside, installed}) {
    if (access(verdict.c_str(), X_OK) == 0) {
      execv(verdict.c_str(), arguments);
      program::say("cannot run " + verdict.string() + ": " +
                   std::strerror(errno));
      return program::kFailed;
    }
  }
  program::say(
      "cannot trace: no verdict of this program, which traces (looked "
      "for " +
      beside.string() + " and " + installed.lexically_normal().string() + ")");
  return program::kFailed;
}

}  // namespace sortbench_trace
