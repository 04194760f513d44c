/*
 * Turns the names given on the command line into Programs with a path, a sort body, a timing twin,
 * perhaps a verdict, and a label. findPrograms runs each candidate with --version and goes by what
 * it answers, not by its file name, and it stops at the first name that fails. Labels are given
 * only once all programs are found, because each depends on the others. checkOutputs needs the
 * finished Programs, as it compares the output files with their paths.
 */
#include "programs.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>

#include "helper_folders.h"
#include "process.h"
#include "version_text.h"

namespace compare {

namespace {

namespace fs = std::filesystem;

// A program must answer --version within this many seconds.
constexpr double kProbeSeconds = 10;

// What the --version text of the program at path says of its sort body;
// none when it is not a sortbench program's.
std::optional<protocol::SortBody> sortBodyOf(const std::string& path,
                                             tools::TempFolder& work) {
  // Asked first because one of the two places of a twin is often empty: no folder is made and no
  // process started for it.
  if (access(path.c_str(), X_OK) != 0) return std::nullopt;
  tools::ProcessRequest request;
  request.program = path;
  request.args = {"--version"};
  // The run gets a folder of its own, removed right after it with whatever it left there. A
  // failure to remove it does not change the answer.
  request.folder = work.newFolder();
  request.timeLimit = kProbeSeconds;
  const tools::ProcessOutcome outcome = tools::runProcess(request);
  std::error_code ignored;
  fs::remove_all(request.folder, ignored);
  // A run that was stopped at the time limit, was killed or returned another status than 0 does
  // not count, whatever it printed before.
  if (outcome.end != tools::ProcessOutcome::End::kExited ||
      outcome.status != 0) {
    return std::nullopt;
  }
  return protocol::readSortBody(outcome.output);
}

tools::Failure badProgram(std::string message) {
  return tools::Failure{tools::kBadUsage, std::move(message)};
}

}  // namespace

// Keeps the order of names, and a name given twice gives two Programs.
tools::Expected<std::vector<Program>, tools::Failure> findPrograms(
    const std::vector<std::string>& names, tools::TempFolder& work) {
  std::vector<Program> programs;
  for (const std::string& name : names) {
    Program program;
    program.given = name;
    program.path = tools::findProgram(name);
    if (program.path.empty()) {
      return tools::Unexpected{
          badProgram("cannot run " + shownName(name) + ": no such program")};
    }
    const std::optional<protocol::SortBody> body =
        sortBodyOf(program.path, work);
    if (!body) {
      return tools::Unexpected{badProgram(
          shownName(name) +
          " is not a sortbench program (its --version names no sort body)")};
    }
    if (body->timingTwin) {
      return tools::Unexpected{
          badProgram(shownName(name) +
                     " is a timing twin: name the counted program, and the "
                     "tool finds its twin")};
    }
    program.body = body->body;
    const fs::path file(program.path);
    // Tries the build folder's place first, then the installed one: for build/p that is
    // build/timing/p. Once a twin is accepted, program.twin is no longer empty and the second
    // place is not probed.
    for (const fs::path& folder :
         {file.parent_path(),
          file.parent_path() / ".." / protocol::kInstalledHelpers}) {
      const fs::path twin = folder / protocol::kTwinFolder / file.filename();
      const std::optional<protocol::SortBody> twinBody =
          program.twin.empty() ? sortBodyOf(twin.string(), work) : std::nullopt;
      // The twin must be of the same sort body as the counted program, or the times of one sort
      // would stand beside the counts of another. A file that does not match is passed over, and
      // the next place is tried.
      if (twinBody && twinBody->timingTwin && twinBody->body == program.body) {
        program.twin = twin.string();
        // Looked for only next to the accepted twin, so that both come from the same place. It is
        // not run here: it only has to be executable. Without one program.verdict stays empty,
        // which is no failure.
        const fs::path verdict =
            folder / protocol::kVerdictFolder / file.filename();
        if (access(verdict.c_str(), X_OK) == 0) {
          program.verdict = verdict.string();
        }
      }
    }
    if (program.twin.empty()) {
      return tools::Unexpected{
          badProgram("no timing twin of " + shownName(name) + " (looked for " +
                     shownName((file.parent_path() / protocol::kTwinFolder /
                                file.filename())
                                   .string()) +
                     " and ../" + std::string(protocol::kInstalledHelpers) +
                     "/" + std::string(protocol::kTwinFolder) + "/" +
                     shownName(file.filename().string()) + " beside it)")};
    }
    programs.push_back(program);
  }
  labelPrograms(programs);
  return programs;
}

// Two programs in different folders, both with the file name p and with the bodies a/heap.h and
// b/heap.h, share "p", then share "heap", and end as "a/heap.h" and "b/heap.h".
void labelPrograms(std::vector<Program>& programs) {
  // How much of a program its label says: its file name, its body's file
  // stem, its body's path.
  enum Level { kFileName, kBodyStem, kBodyPath };
  std::vector<Level> levels(programs.size(), kFileName);
  const auto labelOf = [&](size_t p) {
    const Program& program = programs[p];
    switch (levels[p]) {
      case kFileName:
        return shownName(fs::path(program.path).filename().string());
      case kBodyStem:
        return shownName(fs::path(program.body).stem().string());
      case kBodyPath:
        break;
    }
    return shownName(program.body);
  };
  // Every program under a label that programs of other bodies share says
  // more, until no label is shared by other bodies or the labels say all
  // they can.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::string> labels;
    for (size_t p = 0; p < programs.size(); ++p) labels.push_back(labelOf(p));
    // The labels are compared as they were at the start of the pass, and the new levels take
    // effect after it. So both sides of a clash move up together, not just the first one found.
    // The loop ends because each further pass raises at least one level, and a program can rise
    // only twice.
    std::vector<Level> next = levels;
    for (size_t p = 0; p < programs.size(); ++p) {
      for (size_t q = 0; q < programs.size(); ++q) {
        // Programs of the same body are not raised for sharing a label, as their bodies' names
        // could not tell them apart; the numbers below do.
        if (labels[p] == labels[q] && programs[p].body != programs[q].body &&
            levels[p] != kBodyPath) {
          next[p] = static_cast<Level>(levels[p] + 1);
          changed = true;
          break;
        }
      }
    }
    levels = next;
  }
  // What is left is the same body more than once: numbered, " (2)" on,
  // never the same as another label.
  std::vector<std::string> labels;
  for (size_t p = 0; p < programs.size(); ++p) labels.push_back(labelOf(p));
  std::vector<std::string> given;
  for (size_t p = 0; p < programs.size(); ++p) {
    std::string label = labels[p];
    // A candidate is taken when it was given already, or when it is the plain label of some
    // program, even one not reached yet. A program's own plain label is exempt from the second
    // test, so its first holder keeps it. With "a", "a" and "a (2)" the first stays "a", the
    // second skips "a (2)" and becomes "a (3)", and the third keeps "a (2)".
    const auto taken = [&](const std::string& candidate) {
      return std::find(given.begin(), given.end(), candidate) != given.end() ||
             (candidate != labels[p] && std::find(labels.begin(), labels.end(),
                                                  candidate) != labels.end());
    };
    for (int n = 2; taken(label); ++n) {
      label = labels[p] + " (" + std::to_string(n) + ")";
    }
    given.push_back(label);
    programs[p].label = label;
  }
}

std::string shownName(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 letter are negative, would
    // count as below 0x20 and would be escaped. A backslash in the name is not doubled, so the
    // result is for reading and not for finding the file.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      // Holds the four characters of an escape, such as \x1b for the byte 27, and the closing
      // null.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Returns the first clash found. An output not asked for and a verdict that was not found are
// empty and are skipped.
std::optional<tools::Failure> checkOutputs(
    const Options& options, const std::vector<Program>& programs) {
  for (const auto& [output, what] :
       {std::pair{&options.csv, "the CSV file "},
        std::pair{&options.chart, "the chart "},
        std::pair{&options.json, "the JSON file "},
        std::pair{&options.html, "the HTML page "}}) {
    if (output->empty()) continue;
    for (const Program& program : programs) {
      for (const auto& [input, role] :
           {std::pair{&program.path, "the program "},
            std::pair{&program.twin, "the timing twin "},
            std::pair{&program.verdict, "the verdict "}}) {
        if (!input->empty() && tools::samePlace(*output, *input)) {
          return badProgram(std::string(what) + *output + " would overwrite " +
                            role + *input);
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace compare
