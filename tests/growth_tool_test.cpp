// End-to-end runs of sortbench-growth on what real runs wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "gnuplot.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the growth tool as a separate program on output recorded from sort programs, then checks
// its exit status, both output streams and the files in its folder. The fixture records three full
// runs once for the suite, and tests needing other sizes or inputs make their own run in a second
// folder. A test writes the recorded text into its own temporary folder, calls the tool there, and
// compares the folder's listing to find leftovers. The last tests drive the failures through a
// table, then standard output, help and version.
const fs::path kGrowthTool = SORTBENCH_GROWTH;
// Ends with a newline after its second line, so an error message followed by this text makes three
// lines. The failure table counts on that.
const std::string kUsage =
    "Usage: sortbench-growth data.csv [console-report.txt] [-o growth.png]\n"
    "Try 'sortbench-growth --help'\n";

// The files of one real run of a program: data.csv and the console report.
struct RunFiles {
  // Text of data.csv as the program left it in its working folder.
  std::string data;
  // Standard output of the same run. The tool refuses a report that does not belong to its data
  // file, so the two strings must stay a pair.
  std::string report;
};

// Keeps the run as text because the folder goes away when dir is destroyed; the return value is
// built before that happens. A failed run is recorded with EXPECT, since ASSERT cannot be used in
// a function that returns a value, and whatever was written is still returned.
RunFiles runOnce(const fs::path& program) {
  const sbtest::TempDir dir;
  const sbtest::RunResult result = sbtest::runIn(dir.path(), program);
  EXPECT_EQ(result.exitStatus, 0) << program;
  return {sbtest::readFile(dir.path() / "data.csv"), result.out};
}

// Width and height of a PNG file, or {0, 0} when it is not a whole one.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
  const std::string data = sbtest::readFile(file);
  // checkPng answers with an empty string for a whole PNG and with a complaint otherwise. This
  // check must come first: it is what makes bytes 16 to 23 certain to exist below.
  if (!tools::checkPng(data).empty()) return {0, 0};
  // Reads four bytes, highest first, as PNG stores its numbers. For the bytes 00 00 04 B0 the
  // value goes 0, 0, 4, then 4 * 256 + 176 = 1200.
  auto bigEndian = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
      // Without the cast a byte such as B0 would be negative where char is signed, and its sign
      // bits would overwrite the higher bytes already in v.
      v = v << 8 | static_cast<unsigned char>(data[at + i]);
    }
    return v;
  };
  // The 8 byte signature, then the 4 byte length and 4 byte type of the first chunk, put the width
  // at 16 and the height at 20.
  return {bigEndian(16), bigEndian(20)};
}

// Returns options with one field changed, so that a row of the failure table can give them inside
// its initializer.
sbtest::RunOptions withEmptyPath() {
  sbtest::RunOptions options;
  options.emptyPath = true;
  return options;
}

// The limit is in bytes. The failure table uses 100 to stop the tool at the chart's script and
// 40000 to let the script through but stop gnuplot in the chart.
sbtest::RunOptions withFileSizeLimit(long bytes) {
  sbtest::RunOptions options;
  options.fileSizeLimitBytes = bytes;
  return options;
}

// The helpers are public because the lambdas of the failure table reach them through a
// GrowthToolTest&. From a test's derived class, protected members could not be called through a
// reference to the base.
class GrowthToolTest : public ::testing::Test {
 public:
  // These runs go through sizes up to 1048576, so they are made once for the suite, not before
  // each test. Tests must treat the recorded text as read-only.
  static void SetUpTestSuite() {
    heap_ = new RunFiles(runOnce(SORTBENCH_HEAP_SORT_PROGRAM));
    quick_ = new RunFiles(runOnce(SORTBENCH_QUICK_SORT_PROGRAM));
    empty_ = new RunFiles(runOnce(SORTBENCH_SHIPPED_PROGRAM));
  }
  // The pointers are not reset. They are assigned anew when the suite is set up again, so nothing
  // may read them in between.
  static void TearDownTestSuite() {
    delete heap_;
    delete quick_;
    delete empty_;
  }
  // Static, so the table's lambdas can call it without capturing a test. Like the two below, it
  // dereferences a pointer that is null until SetUpTestSuite has run.
  static const RunFiles& heap() { return *heap_; }
  static const RunFiles& quick() { return *quick_; }
  static const RunFiles& empty() { return *empty_; }

  // Sets program, args and workDir over whatever the caller put there; the other fields, such as
  // limits or environment, stay as given. File names in args are therefore relative to the test's
  // folder.
  sbtest::RunResult growthTool(std::vector<std::string> args,
                               sbtest::RunOptions options = {}) const {
    options.program = kGrowthTool;
    options.args = std::move(args);
    options.workDir = dir_.path();
    return sbtest::runProgram(options);
  }
  void write(const std::string& name, const std::string& content) const {
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before the tool starts. An existing file of that name is replaced.
    std::ofstream(dir() / name) << content;
  }
  const fs::path& dir() const { return dir_.path(); }
  // The names in the folder, so that a test sees what a run left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir())) {
      names.push_back(e.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // fixed list. The order is by byte: a leading hyphen comes before letters.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  inline static RunFiles* heap_ = nullptr;
  inline static RunFiles* quick_ = nullptr;
  inline static RunFiles* empty_ = nullptr;
  // GoogleTest builds a new fixture object for each test, so a test starts in an empty folder and
  // cannot see another's files.
  sbtest::TempDir dir_;
};

TEST_F(GrowthToolTest, FitsAndChartsAHeapSortRun) {
  write("data.csv", heap().data);
  write("console-report.txt", heap().report);
  const sbtest::RunResult result =
      growthTool({"data.csv", "console-report.txt", "-o", "chart.png"});
  // ASSERT, not EXPECT: after a failed run the lines and the chart read below would not be there.
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  // Guards the indexing of lines[0] to lines[4] below.
  ASSERT_EQ(lines.size(), 5u) << result.out;
  // Heapsort: N log N comparisons and exchanges, a slope a little over 1.
  const std::regex nLogN(
      R"((compares|swaps   )  ~ [0-9.]+ N log N   \(fitted on N >= [0-9]+; rms [0-9.]+%, slope 1\.[0-9]{2}\))");
  // The whole line has to match, padding included: "compares  ~ 1.9 N log N   (fitted on N >= 16;
  // rms 0.5%, slope 1.05)" would pass, while a slope of 0.98 or 2.01 would not.
  EXPECT_TRUE(std::regex_match(lines[0], nLogN)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], nLogN)) << lines[1];
  EXPECT_EQ(lines[2], "copies    none: no counted copies (myCopy)");
  // Checked by its label alone, because measured times differ from one run and machine to the
  // next.
  EXPECT_TRUE(lines[3].starts_with("time      ")) << lines[3];
  EXPECT_EQ(lines[4], "chart: chart.png");
  // Counts, counts per N log2 N and time.
  EXPECT_EQ(pngSize(dir() / "chart.png"),
            (std::pair<uint32_t, uint32_t>{1200, 1350}));
  // Comparing the full listing also shows that no temporary file stayed behind.
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "chart.png", "console-report.txt", "data.csv"}));
}

// The option forms every GNU tool takes, and -- before a file whose name
// starts with a hyphen.
TEST_F(GrowthToolTest, TakesTheOptionFormsOfEveryTool) {
  write("-data.csv", heap().data);
  write("report.txt", heap().report);
  // The three rows give the chart's name joined to the long option, joined to the short one, and
  // as a separate argument.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--output=a.png", "--", "-data.csv"},
        std::vector<std::string>{"-ob.png", "--", "-data.csv", "report.txt"},
        std::vector<std::string>{"-o", "c.png", "--", "-data.csv"}}) {
    const sbtest::RunResult result = growthTool(args);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
  }
  // One chart for each row and no growth.png: the name given replaced the default in all three
  // forms.
  EXPECT_EQ(entries(), (std::vector<std::string>{"-data.csv", "a.png", "b.png",
                                                 "c.png", "report.txt"}));
  // After --, an option is an operand.
  EXPECT_EQ(growthTool({"--", "-data.csv", "-o", "d.png"}).err,
            "sortbench-growth: unexpected argument 'd.png'\n" + kUsage);
}

// A run on a named input says so first, and the files of runs on two
// inputs are refused as not of one run.
TEST_F(GrowthToolTest, NamesTheInputOfARunAndRefusesTwoInputs) {
  // The sort program runs in a folder of its own, and its two files are copied over, so the tool's
  // folder holds just what the test writes.
  const sbtest::TempDir run;
  const sbtest::RunResult sorted = sbtest::runIn(
      run.path(), SORTBENCH_HEAP_SORT_PROGRAM, {"--input", "sorted"});
  ASSERT_EQ(sorted.exitStatus, 0) << sorted.err;
  write("data.csv", sbtest::readFile(run.path() / "data.csv"));
  write("report.txt", sorted.out);
  const sbtest::RunResult result = growthTool({"data.csv", "report.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("input: sorted\ncompares  ~ "))
      << result.out;

  write("random.txt", heap().report);
  const sbtest::RunResult mixed = growthTool({"data.csv", "random.txt"});
  EXPECT_EQ(mixed.exitStatus, 2);
  EXPECT_EQ(mixed.err,
            "sortbench-growth: random.txt:2: not of one run with data.csv: "
            "its input is random and data.csv's is sorted\n");
}

// A run of sizes of its own names them after its first line, in both
// files, and sorts exactly those, an empty array too; the tool reads it
// and fits over the sizes above 1. Sizes that are not whole numbers from
// 0 to 2097151 are refused, and the sizes of two runs do not join.
TEST_F(GrowthToolTest, ReadsARunOfSizesOfItsOwn) {
  const sbtest::TempDir run;
  // The list is out of order, has 3000 twice and a space after one comma. Its nine entries must
  // come out as eight ascending sizes.
  const sbtest::RunResult sized =
      sbtest::runIn(run.path(), SORTBENCH_HEAP_SORT_PROGRAM,
                    {"--sizes", "3000,0,1, 3,100,500,1000,3000,10000"});
  ASSERT_EQ(sized.exitStatus, 0) << sized.err;
  const std::vector<std::string> report = sbtest::splitLines(sized.out);
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[1], "# sizes: 0, 1, 3, 100, 500, 1000, 3000, 10000");
  std::vector<std::string> blocks;
  for (const std::string& line : report) {
    // "For value N = " is 14 characters long, so what is left is the size itself.
    if (line.starts_with("For value N = ")) blocks.push_back(line.substr(14));
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"0", "1", "3", "100", "500",
                                              "1000", "3000", "10000"}));
  EXPECT_EQ(report.back(), "DONE");
  EXPECT_EQ(sized.out.find("ERROR"), std::string::npos);
  const std::string data = sbtest::readFile(run.path() / "data.csv");
  const std::vector<std::string> rows = sbtest::splitLines(data);
  // The header and the sizes line, then 7 rows for each of the 8 sizes: 58 rows. The header is
  // rows[0], so size 0 takes rows[2] to rows[8].
  ASSERT_EQ(rows.size(), 2u + 8 * 7);
  EXPECT_EQ(rows[1], "# sizes: 0, 1, 3, 100, 500, 1000, 3000, 10000");
  EXPECT_EQ(rows[2], "0, compares, 0");
  EXPECT_EQ(rows[6], "0, (LINEARITHMIC), 0");  // N log N tends to 0

  write("data.csv", data);
  write("report.txt", sized.out);
  const sbtest::RunResult result = growthTool({"data.csv", "report.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("compares  ~ ")) << result.out;
  EXPECT_NE(result.out.find(" N log N   (fitted on N >= "), std::string::npos)
      << result.out;

  // This report comes from the default sweep of powers of two, so its sizes cannot match those of
  // data.csv.
  write("sweep.txt", heap().report);
  const sbtest::RunResult mixed = growthTool({"data.csv", "sweep.txt"});
  EXPECT_EQ(mixed.exitStatus, 2);
  EXPECT_EQ(mixed.err,
            "sortbench-growth: sweep.txt:2: not of one run with data.csv: its "
            "sizes are 2, 4, ..., 1048576 and data.csv's are 0, 1, ..., "
            "10000\n");
  // In turn: not a number, below the range, one above the largest size, an empty entry, and a
  // space inside an entry, unlike the space after a comma accepted above.
  for (const char* bad : {"5,x", "-1", "2097152", "1,,2", "1 2"}) {
    const sbtest::RunResult refused = sbtest::runIn(
        run.path(), SORTBENCH_HEAP_SORT_PROGRAM, {"--sizes", bad});
    EXPECT_EQ(refused.exitStatus, 2) << bad;
    EXPECT_TRUE(refused.err.starts_with(
        "sortbench-heap_sort: option '--sizes' takes sizes from 0 to 2097151 "
        "separated by commas (500,1000,3000), not '"))
        << refused.err;
  }
}

// A class is fitted on four sizes of at least N = 16, never fewer: on the
// smallest sizes the heapsort's compares would read N^3. Fewer are said,
// and the run is still read whole.
TEST_F(GrowthToolTest, FitsNoClassOnFewerThanFourSizesFromSixteen) {
  struct Case {
    const char* sizes;
    const char* compares;  // how the line of compares starts
  };
  // The sizes of at least 16 number 0 in the first row, 3 in the second (16, 32, 64) and 4 in the
  // third (16, 32, 64, 128), so the rows stand on both sides of the limit.
  const Case cases[] = {
      {"0,1,2,3,4", "compares  too few sizes to fit (0 of N >= 16; 4 needed)"},
      {"2,4,8,16,32,64",
       "compares  too few sizes to fit (3 of N >= 16; 4 needed)"},
      {"8,16,32,64,128", "compares  ~ "},
  };
  for (const Case& c : cases) {
    const sbtest::TempDir run;
    const sbtest::RunResult sized = sbtest::runIn(
        run.path(), SORTBENCH_HEAP_SORT_PROGRAM, {"--sizes", c.sizes});
    ASSERT_EQ(sized.exitStatus, 0) << sized.err;
    write("data.csv", sbtest::readFile(run.path() / "data.csv"));
    write("report.txt", sized.out);
    const sbtest::RunResult result = growthTool({"data.csv", "report.txt"});
    EXPECT_EQ(result.exitStatus, 0) << c.sizes << ": " << result.err;
    EXPECT_TRUE(result.out.starts_with(c.compares))
        << c.sizes << ": " << result.out;
    // Holds for the fitted row too: four sizes must be enough to keep the compares from being read
    // as cubic.
    EXPECT_EQ(result.out.find("N^3"), std::string::npos) << c.sizes;
    EXPECT_TRUE(sbtest::splitLines(result.out).size() >= 4) << result.out;
  }
}

// The empty body's run: every order check failed, which is said before the
// fits, and no primitive was called.
TEST_F(GrowthToolTest, SaysWhenTheSortFailedItsChecks) {
  write("data.csv", empty().data);
  write("report.txt", empty().report);
  const sbtest::RunResult result = growthTool({"data.csv", "report.txt"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = sbtest::splitLines(result.out);
  // One line more than a passing run prints, since the failure comes first. lines[4], which holds
  // the time, is left unchecked.
  ASSERT_EQ(lines.size(), 6u) << result.out;
  EXPECT_TRUE(
      lines[0].starts_with("the sort failed its checks: out of order at N = "))
      << lines[0];
  // The list of failed sizes reaches the last size of the sweep.
  EXPECT_TRUE(lines[0].ends_with(", 1048576")) << lines[0];
  EXPECT_EQ(lines[1], "compares  none: no counted comparisons (myCompare)");
  EXPECT_EQ(lines[2], "swaps     none: no counted exchanges (arrSwap)");
  EXPECT_EQ(lines[3], "copies    none: no counted copies (myCopy)");
  EXPECT_EQ(lines[5], "chart: growth.png");
  EXPECT_EQ(pngSize(dir() / "growth.png"),
            (std::pair<uint32_t, uint32_t>{1200, 900}));
}

// A chart named .svg (in either case) is an SVG document of the same
// size as the PNG would be, never a PNG under that name.
TEST_F(GrowthToolTest, DrawsTheChartInTheFormatOfItsName) {
  write("data.csv", heap().data);
  for (const std::string name : {"chart.svg", "CHART.SVG"}) {
    const sbtest::RunResult result = growthTool({"data.csv", "-o", name});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The newlines on both sides make this a whole line of the output, with the name in the case
    // it was given.
    EXPECT_NE(result.out.find("\nchart: " + name + "\n"), std::string::npos)
        << result.out;
    const std::string svg = sbtest::readFile(dir() / name);
    EXPECT_FALSE(svg.starts_with("\x89PNG")) << name;
    // Here a complaint from checkPng is the wanted result.
    EXPECT_NE(tools::checkPng(svg), "") << name;
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"1200\" height=\"900\""), std::string::npos)
        << svg.substr(0, 400);
    EXPECT_TRUE(svg.ends_with("</svg>\n\n")) << svg.substr(svg.size() - 40);
  }
}

// A run stopped with Ctrl-C while sorting N = 65536: both files end after
// the whole pass of N = 32768.
TEST_F(GrowthToolTest, ReadsARunThatEndedEarly) {
  const std::vector<std::string> data = sbtest::splitLines(heap().data);
  std::string partial;
  // The header plus 7 rows for each of 15 sizes, 106 lines. The sizes double from 2, so the
  // fifteenth is 32768.
  for (size_t i = 0; i < 1 + 7 * 15; ++i) partial += data[i] + "\n";
  write("data.csv", partial);
  // Looks for the first "Print Stats" heading after "N = 32768" and cuts in front of it. The + 1
  // keeps the newline before the heading, so the report ends with a complete line.
  write("report.txt",
        heap().report.substr(
            0, heap().report.find("\nPrint Stats\n-",
                                  heap().report.find("N = 32768")) +
                   1));
  const sbtest::RunResult result = growthTool({"data.csv", "report.txt"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // 20 sizes because the full sweep runs from 2 to 1048576, which is 2 to the 20th.
  EXPECT_TRUE(result.out.starts_with(
      "run ended after N = 32768 (15 of 20 sizes)\ncompares  ~ "))
      << result.out;
}

// Every way the tool can fail: the status, the start of standard error,
// and that no chart is left (a chart from before stays as it was) and no
// temporary file either.
TEST_F(GrowthToolTest, FailsCleanlyWhateverGoesWrong) {
  struct Case {
    const char* what;
    // Changes the folder after the standard files are in place; nullptr where they are enough.
    std::function<void(GrowthToolTest&)> prepare;
    std::vector<std::string> args;
    // In this table 2 marks arguments or inputs that are refused, and 1 a chart that could not be
    // drawn.
    int status;
    std::string error;  // standard error starts with this
    // Has a default so that rows needing no special environment can leave it out.
    sbtest::RunOptions options = {};
  };
  const std::string oldChart = "a chart from before";
  // The rows do not depend on their order, because the loop below rebuilds the folder for each.
  const std::vector<Case> cases{
      {"missing input",
       nullptr,
       {"nothing.csv"},
       2,
       "sortbench-growth: cannot read nothing.csv: No such file or "
       "directory\n"},
      {"a folder as input",
       [](GrowthToolTest& t) { fs::create_directory(t.dir() / "folder"); },
       {"folder"},
       2,
       "sortbench-growth: cannot read folder: Is a directory\n"},
      {"bad data file",
       [](GrowthToolTest& t) { t.write("bad.csv", "N, Category\n"); },
       {"bad.csv"},
       2,
       "sortbench-growth: bad.csv:1: expected the header \"N, Category, "
       "Count\", found \"N, Category\"\n"},
      {"bad console report",
       [](GrowthToolTest& t) { t.write("report.txt", heap().data); },
       {"data.csv", "report.txt"},
       2,
       "sortbench-growth: report.txt:1: expected the banner"},
      {"two runs mixed",
       [](GrowthToolTest& t) { t.write("report.txt", quick().report); },
       {"data.csv", "report.txt"},
       2,
       "sortbench-growth: data.csv:"},
      {"unknown option",
       nullptr,
       {"data.csv", "--svg"},
       2,
       "sortbench-growth: unknown option '--svg'\n" + kUsage},
      {"no input",
       nullptr,
       {},
       2,
       "sortbench-growth: no data file given\n" + kUsage},
      {"no chart name",
       nullptr,
       {"data.csv", "-o"},
       2,
       "sortbench-growth: option '-o' needs a value\n" + kUsage},
      {"three inputs",
       nullptr,
       {"data.csv", "data.csv", "data.csv"},
       2,
       "sortbench-growth: unexpected argument 'data.csv'\n" + kUsage},
      {"chart is the input",
       nullptr,
       {"data.csv", "-o", "data.csv"},
       2,
       "sortbench-growth: the chart data.csv would overwrite the input "
       "data.csv\n"},
      {"chart is the input by another path",
       nullptr,
       {"data.csv", "report.txt", "-o", "./report.txt"},
       2,
       "sortbench-growth: the chart ./report.txt would overwrite the input "
       "report.txt\n"},
      {"chart is a link to the input",
       [](GrowthToolTest& t) {
         // A relative link target is resolved from the link's own folder, so this points to the
         // data.csv beside it.
         fs::create_symlink("data.csv", t.dir() / "link.png");
       },
       {"data.csv", "-o", "link.png"},
       2,
       "sortbench-growth: the chart link.png would overwrite the input "
       "data.csv\n"},
      {"chart is a folder",
       [](GrowthToolTest& t) { fs::create_directory(t.dir() / "charts"); },
       {"data.csv", "-o", "charts"},
       2,
       "sortbench-growth: the chart charts is a folder\n"},
      {"chart is not a regular file",
       [](GrowthToolTest& t) {
         // A failed ASSERT leaves just this lambda, not the test, so the case would still run.
         // Opening a FIFO for writing normally waits for a reader, so a tool that tried it could
         // hang here.
         ASSERT_EQ(mkfifo((t.dir() / "fifo").c_str(), 0600), 0);
       },
       {"data.csv", "-o", "fifo"},
       2,
       "sortbench-growth: the chart fifo is not a regular file\n"},
      {"gnuplot missing",
       nullptr,
       {"data.csv"},
       1,
       "sortbench-growth: no chart drawn: gnuplot not found on PATH (Debian "
       "package gnuplot-nox)\n",
       withEmptyPath()},
      {"script over the file size limit",
       nullptr,
       {"data.csv"},
       1,
       "sortbench-growth: no chart drawn: cannot write the chart's script: "
       "File too large\n",
       withFileSizeLimit(100)},
      {"chart cut by the file size limit",
       nullptr,
       {"data.csv"},
       1,
       "sortbench-growth: no chart drawn: gnuplot was ended by SIGXFSZ (File "
       "size limit exceeded)\n",
       withFileSizeLimit(40000)},
      {"chart of a kind not drawn",
       nullptr,
       {"data.csv", "-o", "chart.jpg"},
       2,
       "sortbench-growth: -o takes a chart file ending in .png or .svg, not "
       "'chart.jpg'\n" +
           kUsage},
      {"chart without an extension",
       nullptr,
       {"data.csv", "-o", "chart"},
       2,
       "sortbench-growth: -o takes a chart file ending in .png or .svg, not "
       "'chart'\n" +
           kUsage},
      {"chart folder missing, refused before any fit",
       nullptr,
       {"data.csv", "-o", "no/such.png"},
       2,
       "sortbench-growth: the chart no/such.png cannot be written: its "
       "folder no does not exist\n"},
  };
  for (const Case& c : cases) {
    // Clears what the last case prepared, folders and links included, so that it cannot affect
    // this one.
    for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e);
    write("data.csv", heap().data);
    write("report.txt", heap().report);
    write("growth.png", oldChart);
    // Must run after the standard files are written, because some rows replace report.txt, and
    // before the listing is taken, so that what it adds counts as already there. An empty
    // std::function tests false; calling it would throw.
    if (c.prepare) c.prepare(*this);
    const std::vector<std::string> before = entries();

    const sbtest::RunResult result = growthTool(c.args, c.options);
    EXPECT_EQ(result.exitStatus, c.status) << c.what;
    EXPECT_TRUE(result.err.starts_with(c.error))
        << c.what << ": " << result.err;
    // A refusal that shows the usage has three lines, the message and the two of kUsage; the
    // others have one. This also catches extra output that the prefix check above would let
    // through.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
              c.status == 2 && c.error.ends_with(kUsage) ? 3 : 1)
        << c.what << ": " << result.err;
    // The same names before and after mean that neither a new chart nor a temporary file was left.
    EXPECT_EQ(entries(), before) << c.what;
    // growth.png is the default chart name, so rows without -o aim at this very file and must
    // still leave its content alone.
    EXPECT_EQ(sbtest::readFile(dir() / "growth.png"), oldChart) << c.what;
    EXPECT_EQ(sbtest::readFile(dir() / "data.csv"), heap().data) << c.what;
  }
}

// The chart's temporary files go beside the chart, so no TMPDIR is needed;
// a lost standard output is a failure, though the chart is drawn.
TEST_F(GrowthToolTest, NeedsNoTemporaryFolderAndReportsALostStandardOutput) {
  write("data.csv", heap().data);
  sbtest::RunOptions noTmp;
  // A folder that does not exist, so that any attempt to put a temporary file there would fail.
  noTmp.environment = {"TMPDIR=/nonexistent"};
  const sbtest::RunResult result = growthTool({"data.csv"}, noTmp);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(pngSize(dir() / "growth.png"),
            (std::pair<uint32_t, uint32_t>{1200, 900}));

  sbtest::RunOptions full;
  // Writes to /dev/full fail with "no space left on device", which stands for a full disk behind
  // standard output.
  full.out = sbtest::StdoutTarget::kDevFull;
  const sbtest::RunResult lost = growthTool({"data.csv", "-o", "b.png"}, full);
  EXPECT_EQ(lost.exitStatus, 1);
  EXPECT_EQ(lost.err,
            "sortbench-growth: cannot write standard output: No space left on "
            "device\n");
  // b.png is there although the status was 1: losting the output does not take back the chart.
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"b.png", "data.csv", "growth.png"}));
}

// Runs in an empty folder, so both options have to be answered without a data file.
TEST_F(GrowthToolTest, AnswersHelpAndVersionOnStandardOutput) {
  const sbtest::RunResult help = growthTool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with(
      "Usage: sortbench-growth data.csv [console-report.txt] [-o "
      "growth.png]\n"))
      << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  const sbtest::RunResult version = growthTool({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  // Compared whole, so that scripts can rely on a single line with the name and the version.
  EXPECT_EQ(version.out,
            std::string("sortbench-growth ") + SORTBENCH_VERSION + "\n");
  // Neither option may leave a file, not even the default chart.
  EXPECT_TRUE(entries().empty());
}

}  // namespace
