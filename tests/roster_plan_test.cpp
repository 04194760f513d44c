// A roster's plan and its files: the submissions found in what was given
// and named, their hashes, the task folders, and the task and result files
// read back as written, a cut-off one refused.
#include <sched.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "options.h"
#include "plan.h"
#include "pool.h"
#include "result_file.h"
#include "run_program.h"
#include "submissions.h"
#include "task_file.h"

namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, so a test can name a deep path at once. An existing file
// is replaced whole, and binary mode keeps the bytes exact for the hash tests. The stream is a
// temporary, closed at the end of the statement, so the text is on disk before the next call reads
// it.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps the order of the submissions, so a comparison with a list of names checks the order too.
std::vector<std::string> namesOf(
    const std::vector<roster::Submission>& submissions) {
  std::vector<std::string> names;
  for (const roster::Submission& s : submissions) names.push_back(s.name);
  return names;
}

// The submissions of paths, none of them skipped.
tools::Expected<std::vector<roster::Submission>, std::string> find(
    const std::vector<std::string>& paths) {
  std::vector<std::string> skipped;
  auto found = roster::findSubmissions(paths, skipped);
  // An EXPECT, since gtest's ASSERT macros need a function that returns void; a skipped entry
  // fails the test, but the result still goes back to the caller.
  EXPECT_TRUE(skipped.empty()) << testing::PrintToString(skipped);
  return found;
}

// gtest builds a new fixture for each test, so the tests share no files through dir_.
class Submissions : public ::testing::Test {
 protected:
  sbtest::TempDir dir_;
  // The argument must be relative: operator/ drops the left side when the right one is absolute.
  fs::path at(const std::string& relative) const {
    return dir_.path() / relative;
  }
};

// A class folder: a .cpp each, a folder each with its headers; other files
// and hidden entries left out; in order of their names.
TEST_F(Submissions, AreTheEntriesOfAClassFolder) {
  // Written before alice, so the expected order cannot come from the order of creation.
  writeText(at("class/bob.cpp"), "b");
  writeText(at("class/alice/sort.cpp"), "a");
  writeText(at("class/alice/sort.h"), "h");
  writeText(at("class/alice/detail/more.h"), "m");
  writeText(at("class/README.md"), "r");
  writeText(at("class/.hidden.cpp"), "x");
  const auto found = find({at("class").string()});
  ASSERT_TRUE(found) << found.error();
  // Fatal on a mismatch, because the lines below index both entries.
  ASSERT_EQ(namesOf(*found), (std::vector<std::string>{"alice", "bob"}));
  const roster::Submission& alice = (*found)[0];
  // The body and the files are named relative to the submission's folder, with '/' between nested
  // parts.
  EXPECT_EQ(alice.body, "sort.cpp");
  EXPECT_EQ(alice.files,
            (std::vector<std::string>{"detail/more.h", "sort.cpp", "sort.h"}));
  // A submission that is one file in a class folder has the class folder as its own, yet lists
  // just its file: neither README.md nor alice's files count as bob's.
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
  const auto alone = find({at("carol/sort.cpp")});
  ASSERT_TRUE(alone) << alone.error();
  EXPECT_EQ(namesOf(*alone), std::vector<std::string>{"sort"});
  // With the slash at its end the path has an empty filename(), and the submission must still be
  // named carol. The folder solo holds a body and no header, so it is read as a class and gives
  // dan, not solo.
  const auto apart = find({at("carol").string() + "/", at("solo").string()});
  ASSERT_TRUE(apart) << apart.error();
  EXPECT_EQ(namesOf(*apart), (std::vector<std::string>{"carol", "dan"}));
}

// A submission given, or in a class folder, as a file or a folder.
struct Given {
  // Pairs of path and text; like the other paths here, they are relative to the test's own folder.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<std::string, std::string>> links;  // path, target
  // What is handed to findSubmissions; a path here need not exist, as in the case Missing.
  std::vector<std::string> paths;
};

// Lays out the files and links of given under dir and returns its paths joined to dir. The join
// does not normalize, so "a/../a/heap.cpp" reaches the code under test in that spelling.
std::vector<std::string> givenIn(const fs::path& dir, const Given& given) {
  for (const auto& [file, text] : given.files) writeText(dir / file, text);
  for (const auto& [link, target] : given.links) {
    // A link may be the sole entry of its folder, as "inner/passwd.cpp" is, so no written file has
    // made that folder yet.
    fs::create_directories((dir / link).parent_path());
    // The target is stored as it stands and resolves from the link's folder: "class/bob" to
    // "../elsewhere" leads to elsewhere beside class.
    fs::create_symlink(target, dir / link);
  }
  std::vector<std::string> paths;
  for (const std::string& path : given.paths) {
    paths.push_back((dir / path).string());
  }
  return paths;
}

// One input that findSubmissions must turn down as a whole, in contrast to Skip, where the rest is
// still graded.
struct Refusal {
  // Ends the test's name, so it must be unique in the suite and made of letters, digits or
  // underscores.
  std::string name;
  Given given;
  std::string says;  // what the refusal says, in part
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, SaysWhy) {
  const sbtest::TempDir dir;
  std::vector<std::string> skipped;
  const auto found =
      roster::findSubmissions(givenIn(dir.path(), GetParam().given), skipped);
  // Fatal, because error() is read next and there is one only when the call has failed.
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find(GetParam().says), std::string::npos)
      << found.error();
}

// In TwoOfOneName neither folder holds a header, so both are read as classes and each gives a
// heap. GivenTwice spells one file in two ways, so comparing the strings would not find it. Empty
// and NothingLeft differ in their message: the first class holds nothing that could be a
// submission, the second holds one entry that is skipped, which leaves none.
INSTANTIATE_TEST_SUITE_P(
    Submissions, Refused,
    testing::Values(
        Refusal{"TwoOfOneName",
                {{{"a/heap.cpp", ""}, {"b/heap.cpp", ""}, {"b/x.md", ""}},
                 {},
                 {"a", "b"}},
                "two submissions are named 'heap': '"},
        Refusal{"GivenTwice",
                {{{"a/heap.cpp", ""}}, {}, {"a/heap.cpp", "a/../a/heap.cpp"}},
                "heap.cpp' is given twice"},
        Refusal{"Missing", {{}, {}, {"nowhere"}}, "no such file or folder"},
        Refusal{"NotABody",
                {{{"notes.txt", ""}}, {}, {"notes.txt"}},
                "is neither a .cpp body nor a folder"},
        Refusal{"Empty",
                {{{"class/README", ""}}, {}, {"class"}},
                "no submission found"},
        Refusal{"NothingLeft",
                {{}, {{"class/a.cpp", "/etc/passwd"}}, {"class"}},
                "no submission left to grade"}),
    [](const testing::TestParamInfo<Refusal>& param) {
      return param.param.name;
    });

// What is skipped: a line says so and why, and the others are graded.
struct Skip {
  std::string name;
  Given given;
  // Relative to the test's folder. When a link lies inside a submission this is the submission's
  // folder, not the link.
  std::string skipped;  // the path the line names
  std::string why;      // what it says of it, in part
};

class Skipped : public ::testing::TestWithParam<Skip> {};

// A symbolic link, given or met in a folder, is never followed: copied
// into the cache by root it would bring in what it points to.
TEST_P(Skipped, SaysWhyAndGradesTheOthers) {
  const sbtest::TempDir dir;
  // A copy, since the parameter is const: each case gets the same good submission added, to show
  // that the skip does not stop the rest.
  Given given = GetParam().given;
  given.files.emplace_back("class/alice.cpp", "a");
  given.paths.push_back("class/alice.cpp");
  std::vector<std::string> skipped;
  const auto found =
      roster::findSubmissions(givenIn(dir.path(), given), skipped);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(namesOf(*found), std::vector<std::string>{"alice"});
  // Exactly one line for one skipped entry, and a fatal check because skipped[0] is read below.
  ASSERT_EQ(skipped.size(), 1u) << testing::PrintToString(skipped);
  const std::string line =
      "skipped '" + (dir.path() / GetParam().skipped).string() + "': ";
  EXPECT_TRUE(skipped[0].starts_with(line)) << skipped[0];
  // The search starts after the path, so a reason cannot be matched by words that happen to stand
  // in the path.
  EXPECT_NE(skipped[0].find(GetParam().why, line.size()), std::string::npos)
      << skipped[0];
}

// AGivenLinkToNothing needs the link itself to be examined: a check that follows it would find
// nothing and could take it for a missing path. One link inside eve's folder, however deep, drops
// the whole of eve, and the reason names the link relative to that folder. The folder elsewhere is
// not among the paths, so its sort.cpp must not turn up as a submission.
INSTANTIATE_TEST_SUITE_P(
    Submissions, Skipped,
    testing::Values(
        Skip{"AGivenLink",
             {{}, {{"class/passwd.cpp", "/etc/passwd"}}, {"class/passwd.cpp"}},
             "class/passwd.cpp",
             "a symbolic link"},
        Skip{"AGivenLinkToNothing",
             {{}, {{"class/gone.cpp", "nowhere.cpp"}}, {"class/gone.cpp"}},
             "class/gone.cpp",
             "a symbolic link"},
        Skip{"AGivenLinkedFolder",
             {{{"elsewhere/sort.cpp", "s"}, {"elsewhere/sort.h", "h"}},
              {{"class/bob", "../elsewhere"}},
              {"class/bob"}},
             "class/bob",
             "a symbolic link"},
        Skip{"ALinkInAClass",
             {{}, {{"inner/passwd.cpp", "/etc/passwd"}}, {"inner"}},
             "inner/passwd.cpp",
             "a symbolic link"},
        Skip{"ALinkedFolderInAClass",
             {{{"elsewhere/sort.cpp", "s"}},
              {{"inner/bob", "../elsewhere"}},
              {"inner"}},
             "inner/bob",
             "a symbolic link"},
        Skip{"ALinkInASubmission",
             {{{"inner/eve/sort.cpp", "e"}},
              {{"inner/eve/secret.h", "/etc/passwd"}},
              {"inner"}},
             "inner/eve",
             "holds a symbolic link, 'secret.h'"},
        Skip{"ALinkDeepInASubmission",
             {{{"inner/eve/sort.cpp", "e"}},
              {{"inner/eve/lib/secret.h", "/etc/passwd"}},
              {"inner"}},
             "inner/eve",
             "holds a symbolic link, 'lib/secret.h'"},
        Skip{"NoBody",
             {{{"inner/eve/notes.h", ""}}, {}, {"inner"}},
             "inner/eve",
             "no .cpp"},
        Skip{
            "TwoBodies",
            {{{"inner/eve/a.cpp", ""}, {"inner/eve/b.cpp", ""}}, {}, {"inner"}},
            "inner/eve",
            "2 .cpp files, not one body"},
        Skip{"NotAProgramsName",
             {{{"inner/two words.cpp", ""}}, {}, {"inner"}},
             "inner/two words.cpp",
             "its name 'two words' cannot name a program"}),
    [](const testing::TestParamInfo<Skip>& param) { return param.param.name; });

// The hash changes with a file's bytes, its name, and what else changes
// a result, and with nothing else.
TEST_F(Submissions, HashTheirFilesAndTheOptions) {
  writeText(at("a/sort.cpp"), "one");
  writeText(at("a/sort.h"), "two");
  const auto found = find({at("a").string()});
  ASSERT_TRUE(found) << found.error();
  const roster::Submission& s = (*found)[0];
  // The submission found once is hashed again after each change to its files, so submissionHash
  // has to read them at every call and not rely on what was found.
  const std::string hash = roster::submissionHash(s, "salt");
  EXPECT_EQ(hash.size(), 16u);
  EXPECT_EQ(roster::submissionHash(s, "salt"), hash);
  EXPECT_NE(roster::submissionHash(s, "other salt"), hash);
  // The same length as "two", so a hash of names and sizes alone would not pass.
  writeText(at("a/sort.h"), "twO");
  EXPECT_NE(roster::submissionHash(s, "salt"), hash);
  writeText(at("a/sort.h"), "two");
  // The file was rewritten with its first bytes, so its modification time must not count.
  EXPECT_EQ(roster::submissionHash(s, "salt"), hash);
  // The same bytes split otherwise between the files.
  writeText(at("a/sort.cpp"), "onet");
  // Joined, the contents are "onetwo" both before ("one", "two") and now ("onet", "wo"), so the
  // hash must also take in where each file ends.
  writeText(at("a/sort.h"), "wo");
  EXPECT_NE(roster::submissionHash(s, "salt"), hash);
}

// A submission's file is read only as a regular file in its place: a link
// put there since it was found, or a fifo, is refused, not followed.
TEST(SubmissionFile, ReadsARegularFileAlone) {
  const sbtest::TempDir dir;
  writeText(dir.path() / "sort.cpp", "body");
  fs::create_symlink(dir.path() / "sort.cpp", dir.path() / "link.cpp");
  // Nobody writes to this fifo: a plain blocking open for reading would wait for a writer and hang
  // the test.
  ASSERT_EQ(mkfifo((dir.path() / "fifo.cpp").c_str(), 0600), 0);
  std::string content;
  // An empty string is success; otherwise the return value is the reason for the refusal.
  EXPECT_EQ(roster::readSubmissionFile(dir.path() / "sort.cpp", content), "");
  EXPECT_EQ(content, "body");
  EXPECT_EQ(roster::readSubmissionFile(dir.path() / "link.cpp", content),
            "a symbolic link");
  // The content still held "body" from the read before, so a refusal has to clear it.
  EXPECT_EQ(content, "");
  EXPECT_EQ(roster::readSubmissionFile(dir.path() / "fifo.cpp", content),
            "not a regular file");
  EXPECT_NE(roster::readSubmissionFile(dir.path() / "none.cpp", content), "");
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
  // Each function changes one field of a fresh copy of the defaults, so every field listed must
  // change the salt by itself. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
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
  // The two settings of the flag must not share one key.
  EXPECT_NE(roster::baseKey(true), roster::baseKey(false));
}

TEST(Plan, NamesTaskFoldersAndKeepsWholeResults) {
  const sbtest::TempDir dir;
  writeText(dir.path() / "class/alice.cpp", "a");
  writeText(dir.path() / "class/bob.cpp", "b");
  const auto found = find({(dir.path() / "class").string()});
  ASSERT_TRUE(found) << found.error();
  roster::Options options;
  options.cache = (dir.path() / "cache").string();
  const roster::Plan plan = roster::planRoster(options, *found);
  ASSERT_EQ(plan.tasks.size(), 2u);
  const roster::PlannedTask& alice = plan.tasks[0];
  EXPECT_EQ(alice.folder, dir.path() / "cache/tasks" / ("alice-" + alice.hash));
  EXPECT_EQ(plan.base.parent_path(), dir.path() / "cache");
  // The cache does not exist yet, so there is no result to keep.
  EXPECT_FALSE(alice.kept);
  // Puts each task's folder in place, with the copy of the submission that a kept result is
  // checked against; a result file alone would not be enough.
  for (const roster::PlannedTask& task : plan.tasks) {
    roster::prepareTask(options, plan, task);
  }
  // A whole result keeps a task; a cut-off one does not.
  roster::TaskResult result;
  result.end = roster::TaskResult::End::kJudged;
  const std::string whole = roster::resultText(result);
  writeText(alice.folder / "result", whole);
  // The last 4 characters are "end\n", so just the closing line is gone and all the fields before
  // it are still whole.
  writeText(plan.tasks[1].folder / "result", whole.substr(0, whole.size() - 4));
  // The same submissions and options give the same folders, so the second plan meets the results
  // written above.
  const roster::Plan again = roster::planRoster(options, *found);
  EXPECT_TRUE(again.tasks[0].kept);
  EXPECT_FALSE(again.tasks[1].kept);
}

// A kept result counts only when the task's copy of the submission is its
// files as they are now, so that a submission whose hash matches another's
// cannot take its result: here the copy is changed in place of a crafted
// collision.
struct CopyChange {
  std::string name;
  // Gets the folder "submission" inside the task's folder, after the task is prepared and its
  // result written.
  void (*change)(const fs::path& copy);
  bool kept;
};

class KeptCopy : public ::testing::TestWithParam<CopyChange> {};

TEST_P(KeptCopy, KeepsOnlyTheSameFiles) {
  const sbtest::TempDir dir;
  writeText(dir.path() / "class/eve/sort.cpp", "body");
  writeText(dir.path() / "class/eve/sort.h", "header");
  writeText(dir.path() / "class/alice.cpp", "a");
  const auto found = find({(dir.path() / "class").string()});
  ASSERT_TRUE(found) << found.error();
  roster::Options options;
  options.cache = (dir.path() / "cache").string();
  const roster::Plan plan = roster::planRoster(options, *found);
  ASSERT_EQ(plan.tasks.size(), 2u);
  // Submissions come in order of their names, so alice is at 0 and eve at 1; the next check guards
  // that index.
  const roster::PlannedTask& eve = plan.tasks[1];
  ASSERT_EQ(eve.submission.name, "eve");
  roster::prepareTask(options, plan, eve);
  roster::TaskResult result;
  result.end = roster::TaskResult::End::kJudged;
  // A whole result, so whether the task is kept depends on the copy alone.
  writeText(eve.folder / "result", roster::resultText(result));
  GetParam().change(eve.folder / "submission");
  const roster::Plan again = roster::planRoster(options, *found);
  EXPECT_EQ(again.tasks[1].kept, GetParam().kept);
}

// Unchanged is the control: without it a planner that kept nothing would pass the other cases.
// OtherBytes keeps the length, LongerBytes keeps the old bytes as its start, and AFileRenamed
// keeps the bytes and the number of files, so sizes, prefixes or counts are not enough to compare.
INSTANTIATE_TEST_SUITE_P(
    Plan, KeptCopy,
    testing::Values(
        CopyChange{"Unchanged", [](const fs::path&) {}, true},
        CopyChange{
            "OtherBytes",
            [](const fs::path& copy) { writeText(copy / "sort.cpp", "bodY"); },
            false},
        CopyChange{
            "LongerBytes",
            [](const fs::path& copy) { writeText(copy / "sort.h", "header "); },
            false},
        CopyChange{"AFileMissing",
                   [](const fs::path& copy) { fs::remove(copy / "sort.h"); },
                   false},
        CopyChange{"AFileMore",
                   [](const fs::path& copy) { writeText(copy / "more.h", ""); },
                   false},
        CopyChange{"AFileRenamed",
                   [](const fs::path& copy) {
                     fs::rename(copy / "sort.h", copy / "sort.hpp");
                   },
                   false},
        CopyChange{"ALinkInItsPlace",
                   [](const fs::path& copy) {
                     fs::rename(copy / "sort.h", copy / "real.h");
                     // The link leads to the very bytes the submission has, and the copy is still
                     // not accepted.
                     fs::create_symlink("real.h", copy / "sort.h");
                   },
                   false},
        CopyChange{"NoCopy", [](const fs::path& copy) { fs::remove_all(copy); },
                   false}),
    [](const testing::TestParamInfo<CopyChange>& param) {
      return param.param.name;
    });

// The progress line counts as failed the rows that compiled and did not
// pass, apart from the ones that do not compile, as the table does.
TEST(Progress, CountsAsFailedWhatCompiledAndDidNotPass) {
  using roster::Outcome;
  const std::vector<std::pair<Outcome, bool>> cases{
      {Outcome::kDoesNotCompile, false},
      {Outcome::kStopped, true},
      {Outcome::kFailed, true},
      {Outcome::kEnded, true},
      {Outcome::kPassed, false}};
  for (const auto& [outcome, failed] : cases) {
    EXPECT_EQ(roster::countsAsFailed(outcome), failed)
        << static_cast<int>(outcome);
  }
  // The arguments are the judged, the total, the failed and the ones that do not compile, in that
  // order.
  EXPECT_EQ(roster::progressLine(12, 30, 2, 1),
            "12 of 30 judged, 2 failed, 1 does not compile");
  EXPECT_EQ(roster::submissionCount(1), "1 submission");
  EXPECT_EQ(roster::submissionCount(0), "0 submissions");
  EXPECT_EQ(roster::submissionCount(30), "30 submissions");
}

// Without -j the tasks run on as many cores as this process may run on,
// not as many as the machine has.
TEST(Options, RunAsManyTasksAsTheCoresItMayUse) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  // The first core allowed need not be core 0, for instance in a container. The loop ends because
  // a process has at least one core in its set.
  size_t first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const sbtest::TempDir dir;
  writeText(dir.path() / "a.cpp", "a");
  std::string program = "sortbench-roster";
  std::string body = (dir.path() / "a.cpp").string();
  std::string cache = "--cache=" + (dir.path() / "cache").string();
  // parseOptions takes writable char*, hence the named strings above, which must outlive the call.
  // The count passed is 3: the closing nullptr is not an argument.
  std::vector<char*> argv{program.data(), cache.data(), body.data(), nullptr};
  roster::Options options;
  const std::optional<int> status =
      roster::parseOptions(3, argv.data(), options);
  // The old set is restored before the results are checked, so a failure below cannot leave later
  // tests in this process on one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_FALSE(status);
  EXPECT_EQ(options.jobs, 1);
}

TEST(Plan, FindsAFolderClosedToNobody) {
  const sbtest::TempDir dir;
  const fs::path closed = dir.path() / "closed";
  fs::create_directories(closed / "inner");
  // Opens the temporary folder itself, which could otherwise be the closed one reported. The
  // folders above it must let others through as well.
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(closed, fs::perms::owner_all);
  // The path ends in a folder that does not exist, and inner lies below the closed one; the answer
  // is the folder that bars the way.
  EXPECT_EQ(roster::closedToNobody(closed / "inner" / "cache"), closed);
  // Passing through a folder takes the execute bit alone, so others need no right to read it. An
  // empty path then says that none is closed.
  fs::permissions(closed, fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_EQ(roster::closedToNobody(closed / "inner" / "cache"), fs::path());
}

// Values chosen to be hard to carry through text: a space in base, a fraction with no exact binary
// form, sizes beyond 32-bit int, and an empty seed.
roster::TaskSettings sampleSettings() {
  roster::TaskSettings settings;
  settings.name = "alice";
  settings.body = "sub/alice.cpp";
  settings.base = "/base/of it";
  settings.sanitize = false;
  settings.sandbox = true;
  settings.timeLimit = 0.1;
  // In the order memory, CPU seconds, file size, processes. 2 << 30 is 2147483648, one more than a
  // 32-bit int holds, hence the int64_t; 256 << 20 is 268435456.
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
  // Compared exactly: the short "0.1" in the file must read back as the same value, not one near
  // it.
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
  // Each field takes one line, so a line break in a value would read back as a further field; the
  // writer throws instead of writing it.
  settings.base = "two\nlines";
  EXPECT_THROW(roster::taskText(settings), std::invalid_argument);
}

TEST(ResultFile, ReadsBackAsWritten) {
  roster::TaskResult result;
  result.end = roster::TaskResult::End::kDoesNotCompile;
  result.stopped = "memory limit (2 GiB)";
  // One "error: " line for each entry, in order. The second begins with two spaces, which must
  // survive: just one space after the colon belongs to the format.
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
  // Whole in form, with header and closing line, but "late" is no known way to end. The field
  // "end: " and the bare closing "end" are two different lines.
  EXPECT_FALSE(
      roster::readResult("sortbench-roster result 1\nend: late\nend\n"));
}

}  // namespace
