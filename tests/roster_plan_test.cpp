// A roster's plan and its files: the submissions found in what was given
// and named, their hashes, the task folders, and the task and result files
// read back as written, a cut-off one refused.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "plan.h"
#include "result_file.h"
#include "run_program.h"
#include "submissions.h"
#include "task_file.h"

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesOf(
    const std::vector<roster::Submission>& submissions) {
  std::vector<std::string> names;
  for (const roster::Submission& s : submissions) names.push_back(s.name);
  return names;
}

class Submissions : public ::testing::Test {
 protected:
  sbtest::TempDir dir_;
  fs::path at(const std::string& relative) const {
    return dir_.path() / relative;
  }
};

// A class folder: a .cpp each, a folder each with its headers; other files
// and hidden entries left out; in order of their names.
TEST_F(Submissions, AreTheEntriesOfAClassFolder) {
  writeText(at("class/bob.cpp"), "b");
  writeText(at("class/alice/sort.cpp"), "a");
  writeText(at("class/alice/sort.h"), "h");
  writeText(at("class/alice/detail/more.h"), "m");
  writeText(at("class/README.md"), "r");
  writeText(at("class/.hidden.cpp"), "x");
  const auto found = roster::findSubmissions({at("class").string()});
  ASSERT_TRUE(found) << found.error();
  ASSERT_EQ(namesOf(*found), (std::vector<std::string>{"alice", "bob"}));
  const roster::Submission& alice = (*found)[0];
  EXPECT_EQ(alice.body, "sort.cpp");
  EXPECT_EQ(alice.files,
            (std::vector<std::string>{"detail/more.h", "sort.cpp", "sort.h"}));
  EXPECT_EQ((*found)[1].files, std::vector<std::string>{"bob.cpp"});
  EXPECT_EQ((*found)[1].folder, at("class"));
}

// A folder of one body and its headers, given itself, is one submission;
// one of bodies alone is a class folder, even of one.
TEST_F(Submissions, AFolderOfOneBodyAndHeadersIsOne) {
  writeText(at("carol/sort.cpp"), "c");
  writeText(at("carol/sort.hpp"), "h");
  writeText(at("solo/dan.cpp"), "d");
  // A .cpp given as it is is named by its stem.
  const auto alone = roster::findSubmissions({at("carol/sort.cpp")});
  ASSERT_TRUE(alone) << alone.error();
  EXPECT_EQ(namesOf(*alone), std::vector<std::string>{"sort"});
  const auto apart = roster::findSubmissions(
      {at("carol").string() + "/", at("solo").string()});
  ASSERT_TRUE(apart) << apart.error();
  EXPECT_EQ(namesOf(*apart), (std::vector<std::string>{"carol", "dan"}));
}

struct Refusal {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> given;
  std::string says;  // what the refusal says, in part
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, SaysWhy) {
  const sbtest::TempDir dir;
  for (const auto& [file, text] : GetParam().files) {
    writeText(dir.path() / file, text);
  }
  std::vector<std::string> given;
  for (const std::string& path : GetParam().given) {
    given.push_back((dir.path() / path).string());
  }
  const auto found = roster::findSubmissions(given);
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find(GetParam().says), std::string::npos)
      << found.error();
}

INSTANTIATE_TEST_SUITE_P(
    Submissions, Refused,
    testing::Values(
        Refusal{"TwoOfOneName",
                {{"a/heap.cpp", ""}, {"b/heap.cpp", ""}, {"b/x.md", ""}},
                {"a", "b"},
                "two submissions are named 'heap': '"},
        Refusal{"NoBody", {{"class/eve/notes.h", ""}}, {"class"}, "no .cpp"},
        Refusal{"TwoBodies",
                {{"class/eve/a.cpp", ""}, {"class/eve/b.cpp", ""}},
                {"class"},
                "2 .cpp files, not one body"},
        Refusal{"NotAProgramsName",
                {{"class/two words.cpp", ""}},
                {"class"},
                "is named 'two words', which cannot name a program"},
        Refusal{"Missing", {}, {"nowhere"}, "no such file or folder"},
        Refusal{"NotABody",
                {{"notes.txt", ""}},
                {"notes.txt"},
                "is neither a .cpp body nor a folder"},
        Refusal{
            "Empty", {{"class/README", ""}}, {"class"}, "no submission found"}),
    [](const testing::TestParamInfo<Refusal>& param) {
      return param.param.name;
    });

// A symbolic link in a submission is refused: copied, it would bring in
// what it points to, read by the roster's user.
TEST_F(Submissions, RefuseASymbolicLink) {
  writeText(at("class/eve/sort.cpp"), "e");
  fs::create_symlink("/etc/passwd", at("class/eve/secret.h"));
  const auto found = roster::findSubmissions({at("class").string()});
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("is not a regular file"), std::string::npos)
      << found.error();
}

// The hash changes with a file's bytes, its name, and what else changes
// a result, and with nothing else.
TEST_F(Submissions, HashTheirFilesAndTheOptions) {
  writeText(at("a/sort.cpp"), "one");
  writeText(at("a/sort.h"), "two");
  const auto found = roster::findSubmissions({at("a").string()});
  ASSERT_TRUE(found) << found.error();
  const roster::Submission& s = (*found)[0];
  const std::string hash = roster::submissionHash(s, "salt");
  EXPECT_EQ(hash.size(), 16u);
  EXPECT_EQ(roster::submissionHash(s, "salt"), hash);
  EXPECT_NE(roster::submissionHash(s, "other salt"), hash);
  writeText(at("a/sort.h"), "twO");
  EXPECT_NE(roster::submissionHash(s, "salt"), hash);
  writeText(at("a/sort.h"), "two");
  EXPECT_EQ(roster::submissionHash(s, "salt"), hash);
  // The same bytes split otherwise between the files.
  writeText(at("a/sort.cpp"), "onet");
  writeText(at("a/sort.h"), "wo");
  EXPECT_NE(roster::submissionHash(s, "salt"), hash);
}

// Options that change a result change the salt; the ones that do not
// (jobs, outputs, the cache) leave it.
TEST(ResultSalt, ChangesWithWhatChangesAResult) {
  const roster::Options plain;
  const std::string salt = roster::resultSalt(plain);
  roster::Options other = plain;
  other.jobs = 7;
  other.junit = "x.xml";
  other.cache = "elsewhere";
  EXPECT_EQ(roster::resultSalt(other), salt);
  for (auto change : std::vector<void (*)(roster::Options&)>{
           [](roster::Options& o) { o.sanitize = false; },
           [](roster::Options& o) { o.sandbox = false; },
           [](roster::Options& o) { o.timeLimit = 61; },
           [](roster::Options& o) { o.limits.memory = 1; },
           [](roster::Options& o) { o.limits.cpuSeconds = 1; },
           [](roster::Options& o) { o.limits.fileSize = 1; },
           [](roster::Options& o) { o.limits.processes = 1; },
           [](roster::Options& o) { o.maxN = 64; },
           [](roster::Options& o) { o.seed = "1"; }}) {
    roster::Options changed = plain;
    change(changed);
    EXPECT_NE(roster::resultSalt(changed), salt);
  }
  EXPECT_NE(roster::baseKey(true), roster::baseKey(false));
}

TEST(Plan, NamesTaskFoldersAndKeepsWholeResults) {
  const sbtest::TempDir dir;
  writeText(dir.path() / "class/alice.cpp", "a");
  writeText(dir.path() / "class/bob.cpp", "b");
  const auto found = roster::findSubmissions({(dir.path() / "class").string()});
  ASSERT_TRUE(found) << found.error();
  roster::Options options;
  options.cache = (dir.path() / "cache").string();
  const roster::Plan plan = roster::planRoster(options, *found);
  ASSERT_EQ(plan.tasks.size(), 2u);
  const roster::PlannedTask& alice = plan.tasks[0];
  EXPECT_EQ(alice.folder, dir.path() / "cache/tasks" / ("alice-" + alice.hash));
  EXPECT_EQ(plan.base.parent_path(), dir.path() / "cache");
  EXPECT_FALSE(alice.kept);
  // A whole result keeps a task; a cut-off one does not.
  roster::TaskResult result;
  result.end = roster::TaskResult::End::kJudged;
  const std::string whole = roster::resultText(result);
  writeText(alice.folder / "result", whole);
  writeText(plan.tasks[1].folder / "result", whole.substr(0, whole.size() - 4));
  const roster::Plan again = roster::planRoster(options, *found);
  EXPECT_TRUE(again.tasks[0].kept);
  EXPECT_FALSE(again.tasks[1].kept);
}

TEST(Plan, FindsAFolderClosedToNobody) {
  const sbtest::TempDir dir;
  const fs::path closed = dir.path() / "closed";
  fs::create_directories(closed / "inner");
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(closed, fs::perms::owner_all);
  EXPECT_EQ(roster::closedToNobody(closed / "inner" / "cache"), closed);
  fs::permissions(closed, fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_EQ(roster::closedToNobody(closed / "inner" / "cache"), fs::path());
}

roster::TaskSettings sampleSettings() {
  roster::TaskSettings settings;
  settings.name = "alice";
  settings.body = "sub/alice.cpp";
  settings.base = "/base/of it";
  settings.sanitize = false;
  settings.sandbox = true;
  settings.timeLimit = 0.1;
  settings.limits = {int64_t{2} << 30, 120, int64_t{256} << 20, 64};
  settings.maxN = 64;
  settings.seed = "";
  return settings;
}

TEST(TaskFile, ReadsBackAsWritten) {
  const roster::TaskSettings settings = sampleSettings();
  const std::string text = roster::taskText(settings);
  // The format, stated here apart from the writer.
  EXPECT_EQ(text,
            "sortbench-roster task 1\n"
            "name: alice\n"
            "body: sub/alice.cpp\n"
            "base: /base/of it\n"
            "sanitize: no\n"
            "sandbox: yes\n"
            "time-limit: 0.1\n"
            "memory-limit: 2147483648\n"
            "cpu-limit: 120\n"
            "file-size-limit: 268435456\n"
            "process-limit: 64\n"
            "max-n: 64\n"
            "seed: \n"
            "end\n");
  const auto read = roster::readTask(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->name, settings.name);
  EXPECT_EQ(read->body, settings.body);
  EXPECT_EQ(read->base, settings.base);
  EXPECT_EQ(read->sanitize, settings.sanitize);
  EXPECT_EQ(read->sandbox, settings.sandbox);
  EXPECT_EQ(read->timeLimit, settings.timeLimit);
  EXPECT_EQ(read->limits.memory, settings.limits.memory);
  EXPECT_EQ(read->limits.cpuSeconds, settings.limits.cpuSeconds);
  EXPECT_EQ(read->limits.fileSize, settings.limits.fileSize);
  EXPECT_EQ(read->limits.processes, settings.limits.processes);
  EXPECT_EQ(read->maxN, settings.maxN);
  EXPECT_EQ(read->seed, settings.seed);
}

TEST(TaskFile, RefusesWhatIsNotWhole) {
  const std::string text = roster::taskText(sampleSettings());
  struct Bad {
    std::string text;
    std::string says;
  };
  const Bad bad[] = {
      {text.substr(0, text.size() - 4), "cut off before its end"},
      {"sortbench-roster task 2\nend\n", "not a 'sortbench-roster task 1'"},
      {std::string(text).replace(text.find("sanitize: no"), 12, "sanitize: 0"),
       "line 5: '0' is no value of 'sanitize'"},
      {std::string(text).replace(text.find("max-n: 64"), 9, "max-n: -4"),
       "line 12: '-4' is no value of 'max-n'"},
      {std::string(text).replace(text.find("name: "), 6, "nome: "),
       "line 2: 'name' expected"},
  };
  for (const Bad& b : bad) {
    const auto read = roster::readTask(b.text);
    ASSERT_FALSE(read) << b.text;
    EXPECT_NE(read.error().find(b.says), std::string::npos) << read.error();
  }
  roster::TaskSettings settings = sampleSettings();
  settings.base = "two\nlines";
  EXPECT_THROW(roster::taskText(settings), std::invalid_argument);
}

TEST(ResultFile, ReadsBackAsWritten) {
  roster::TaskResult result;
  result.end = roster::TaskResult::End::kDoesNotCompile;
  result.stopped = "memory limit (2 GiB)";
  result.errors = {"a.cpp:1:1: error: x", "  1 | x"};
  result.verdictStatus = 0;
  result.seconds = 1.25;
  const std::string text = roster::resultText(result);
  EXPECT_EQ(text,
            "sortbench-roster result 1\n"
            "end: does-not-compile\n"
            "stopped: memory limit (2 GiB)\n"
            "error: a.cpp:1:1: error: x\n"
            "error:   1 | x\n"
            "verdict-status: 0\n"
            "seconds: 1.25\n"
            "end\n");
  const auto read = roster::readResult(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->end, result.end);
  EXPECT_EQ(read->stopped, result.stopped);
  EXPECT_EQ(read->errors, result.errors);
  EXPECT_EQ(read->seconds, result.seconds);
  // Half written is no result.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(roster::readResult(text.substr(0, cut))) << cut;
  }
  EXPECT_FALSE(
      roster::readResult("sortbench-roster result 1\nend: late\nend\n"));
}

}  // namespace
