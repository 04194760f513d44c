// The --html pages of sortbench-compare and sortbench-growth, opened in
// headless Chromium: the rendered page holds every program, table and
// chart, and each player played to the end leaves its bars in order.
// Nothing here asserts on a measured time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "gnuplot.h"
#include "process.h"
#include "report_page.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCompare = SORTBENCH_COMPARE;
const fs::path kGrowth = SORTBENCH_GROWTH;
const std::string kHeapSort = SORTBENCH_HEAP_SORT_PROGRAM;
const std::string kMergeSort = SORTBENCH_MERGE_SORT_PROGRAM;
const fs::path kScreenshot = SORTBENCH_SCREENSHOT;

// What Chromium rendered or drew, or why it could not.
struct Browser {
  std::string chromium = tools::findProgram("chromium");

  // Runs Chromium headless on url with more arguments; its standard
  // output.
  std::string run(const std::string& url, std::vector<std::string> more,
                  const fs::path& profile) const {
    tools::ProcessRequest request;
    request.program = chromium;
    request.args = {"--headless",
                    "--no-sandbox",
                    "--disable-gpu",
                    "--no-first-run",
                    "--hide-scrollbars",
                    "--user-data-dir=" + profile.string(),
                    "--virtual-time-budget=10000"};
    for (std::string& arg : more) request.args.push_back(std::move(arg));
    request.args.push_back(url);
    request.timeLimit = 180;
    const tools::ProcessOutcome outcome = tools::runProcess(request);
    EXPECT_EQ(outcome.end, tools::ProcessOutcome::End::kExited)
        << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    return outcome.output;
  }

  std::string dom(const fs::path& page, const std::string& fragment,
                  const fs::path& profile, const std::string& size) const {
    return run("file://" + fs::absolute(page).string() + fragment,
               {"--dump-dom", "--window-size=" + size}, profile);
  }

  void screenshot(const fs::path& page, const fs::path& png,
                  const fs::path& profile, const std::string& size) const {
    run("file://" + fs::absolute(page).string(),
        {"--screenshot=" + png.string(), "--window-size=" + size}, profile);
  }
};

// Every match of the first group of pattern in text.
std::vector<std::string> matches(const std::string& text,
                                 const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The width and height of a whole PNG file, or 0 x 0.
std::pair<uint32_t, uint32_t> pngSize(const std::string& data) {
  if (!tools::checkPng(data).empty()) return {0, 0};
  const auto bigEndian = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
      v = v << 8 | static_cast<unsigned char>(data[at + i]);
    }
    return v;
  };
  return {bigEndian(16), bigEndian(20)};
}

// Nothing the page would fetch: no external script, style sheet, font or
// image (the SVG's namespaces are names, not fetches).
void expectSelfContained(const std::string& page) {
  for (const char* fetch :
       {"<script src", "<link", "@import", "url(", "<img", "<iframe",
        "src=\"http", "href=\"http", "@font-face"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

class HtmlReportTest : public ::testing::Test, protected sbtest::ToolFolders {
 protected:
  sbtest::RunResult tool(const fs::path& program, std::vector<std::string> args,
                         sbtest::RunOptions options = {}) const {
    return run(program, std::move(args), std::move(options));
  }
  fs::path profile() const { return tmp() / "chromium-profile"; }
  bool temporaryFilesLeft() const {
    return ToolFolders::temporaryFilesLeft({"chromium-profile"});
  }
  const Browser browser{};
};

// A comparison of two examples (the merge sort copies through a buffer):
// the page, rendered, holds both programs, every table, the chart as SVG
// and a player of each sort, whose bars end in ascending order; its
// screenshot shows content, and is kept in the build folder.
TEST_F(HtmlReportTest, ComparePageRendersTablesChartAndPlayers) {
  if (browser.chromium.empty()) {
    GTEST_SKIP() << "chromium not found on PATH (Debian package chromium)";
  }
  const sbtest::RunResult result =
      tool(kCompare, {kHeapSort, kMergeSort, "--sizes", "8,64", "-r", "2",
                      "--html", "r.html", "--csv", "r.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_FALSE(temporaryFilesLeft());
  const std::string page = sbtest::readFile(dir() / "r.html");
  ASSERT_TRUE(page.starts_with("<!DOCTYPE html>")) << page.substr(0, 200);
  EXPECT_TRUE(page.ends_with("</html>\n"));
  expectSelfContained(page);
  // The same tables as the markdown: each of its titles is a heading.
  for (const std::string& title :
       matches(result.out, "(?:^|\n)### ([^\n]*)\n\n\\|")) {
    std::string escaped;
    for (const char c : title)
      escaped += c == '\'' ? "&#39;" : std::string(1, c);
    EXPECT_NE(page.find("<h4>" + escaped + "</h4>"), std::string::npos)
        << title;
  }

  const std::string dom =
      browser.dom(dir() / "r.html", "#test", profile(), "1280,2000");
  ASSERT_NE(dom.find("data-ready=\"yes\""), std::string::npos) << dom;
  EXPECT_NE(dom.find("data-players=\"2\""), std::string::npos);
  EXPECT_NE(dom.find("data-played=\"2\""), std::string::npos);
  EXPECT_NE(dom.find("data-unplayable=\"0\""), std::string::npos);
  for (const std::string label :
       {"sortbench-heap_sort", "sortbench-merge_sort"}) {
    EXPECT_NE(dom.find("<strong class=\"program\">" + label + "</strong>"),
              std::string::npos)
        << label;
    EXPECT_NE(dom.find("<th scope=\"col\">" + label + "</th>"),
              std::string::npos)
        << label;
    EXPECT_NE(dom.find("aria-label=\"" + label + " on random\""),
              std::string::npos)
        << label;
  }
  // compares, swaps, copies, checks, time, ratio: one table each.
  EXPECT_EQ(count(dom, "<table"), 6u);
  EXPECT_EQ(count(dom, "<tbody>"), 6u);
  for (const char* row :
       {"<th scope=\"row\">8</th>", "<th scope=\"row\">64</th>"}) {
    EXPECT_EQ(count(dom, row), 6u) << row;
  }
  EXPECT_EQ(count(dom, "<svg"), 1u) << "one chart, inline";
  EXPECT_NE(dom.find("verdict: passed"), std::string::npos);
  EXPECT_NE(dom.find("no program failed a check"), std::string::npos);

  const std::vector<std::string> finals =
      matches(dom, "data-final=\"([^\"]*)\"");
  ASSERT_EQ(finals.size(), 2u);
  for (const std::string& final : finals) {
    std::vector<int> values;
    std::istringstream in(final);
    for (std::string v; std::getline(in, v, ',');)
      values.push_back(std::stoi(v));
    EXPECT_EQ(values.size(), 32u) << final;
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << final;
  }
  EXPECT_EQ(matches(dom, "data-sorted=\"([^\"]*)\""),
            (std::vector<std::string>{"yes", "yes"}));
  // The heapsort swaps and never copies; the merge sort copies, through
  // its buffer, whose row of bars is drawn.
  const std::vector<std::string> swaps =
      matches(dom, "data-swaps=\"([0-9]+)\"");
  const std::vector<std::string> copies =
      matches(dom, "data-copies=\"([0-9]+)\"");
  ASSERT_EQ(swaps.size(), 2u);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_GT(std::stoi(swaps[0]), 0);
  EXPECT_EQ(copies[0], "0");
  EXPECT_EQ(swaps[1], "0");
  EXPECT_GT(std::stoi(copies[1]), 0);
  EXPECT_NE(dom.find("<div class=\"row-name\">buffer 1</div>"),
            std::string::npos);

  // The screenshot shows content: far more than a blank page of its size
  // compresses to.
  const fs::path shot = dir() / "report.png";
  browser.screenshot(dir() / "r.html", shot, profile(), "1000,4600");
  sbtest::TempDir blankDir;
  const fs::path blankPage = blankDir.path() / "blank.html";
  std::ofstream(blankPage) << "<!DOCTYPE html><title>blank</title>";
  const fs::path blankShot = blankDir.path() / "blank.png";
  browser.screenshot(blankPage, blankShot, profile(), "1000,4600");
  const std::string png = sbtest::readFile(shot);
  const std::string blank = sbtest::readFile(blankShot);
  EXPECT_EQ(pngSize(png), (std::pair<uint32_t, uint32_t>{1000, 4600}));
  EXPECT_EQ(pngSize(blank), (std::pair<uint32_t, uint32_t>{1000, 4600}));
  EXPECT_GT(png.size(), 5 * blank.size());
  std::error_code ec;
  fs::copy_file(shot, kScreenshot, fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << ec.message();

  // At a phone's width the page does not scroll sideways: its tables do.
  const std::string phone =
      browser.dom(dir() / "r.html", "#test", profile(), "390,844");
  EXPECT_NE(phone.find("data-overflow=\"no\""), std::string::npos)
      << matches(phone, "(<body[^>]*>)").at(0);
}

// A program without --trace (or whose trace fails) gets a note in place of
// its player; the JSON of a trace never closes its script block.
TEST_F(HtmlReportTest, ComparePageSaysWhereThereIsNoPlayer) {
  // The timing twin takes no --trace, but compare refuses it as a program:
  // a shell script that answers --version as the heapsort and fails
  // --trace stands in for an older program.
  const fs::path old = dir() / "sortbench-old";
  const fs::path folder = fs::path(kHeapSort).parent_path();
  {
    std::ofstream script(old);
    script << "#!/bin/sh\nfor a in \"$@\"; do if [ \"$a\" = --trace ]; then "
              "echo \"sortbench-old: unknown option '--trace'\" >&2; exit 2; "
              "fi; done\nexec '"
           << kHeapSort << "' \"$@\"\n";
  }
  fs::permissions(old, fs::perms::owner_all);
  fs::create_directory(dir() / "timing");
  fs::create_symlink(folder / "timing" / "sortbench-heap_sort",
                     dir() / "timing" / "sortbench-old");
  const sbtest::RunResult result =
      tool(kCompare, {old.string(), "--sizes", "8", "-r", "2", "--html",
                      "r.html", "--inputs", "sorted"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string page = sbtest::readFile(dir() / "r.html");
  EXPECT_NE(page.find("No player: sortbench-old does not support --trace (it "
                      "ended with status 2: sortbench-old: unknown option "
                      "&#39;--trace&#39;)."),
            std::string::npos);
  EXPECT_EQ(count(page, "class=\"player\""), 0u);
  EXPECT_NE(page.find("sortbench-old on random"), std::string::npos);
  EXPECT_NE(page.find("sortbench-old on sorted"), std::string::npos);
}

// What a trace holds can never end its block.
TEST(ScriptJson, EscapesWhatCouldEndTheBlock) {
  EXPECT_EQ(
      tools::scriptJson("{\"a\": \"</script><b>&\xe2\x80\xa8\xe2\x80\xa9\"}"),
      "{\"a\": \"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\\u2028\\u2029\"}");
  EXPECT_EQ(tools::htmlText("<a href='x'>&\"</a>"),
            "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
  EXPECT_EQ(tools::inlineSvg("<?xml?><svg><script>x</script></svg>"), "");
  EXPECT_EQ(tools::inlineSvg("<?xml?>\n<svg width=\"1\"></svg>"),
            "<svg class=\"chart\" role=\"img\" width=\"1\"></svg>");
}

// A page that would replace a program, a folder, or another output is
// refused before any run; one that cannot be written fails with the
// system's reason and leaves nothing behind.
TEST_F(HtmlReportTest, CompareRefusesOrFailsBadPages) {
  fs::create_directory(dir() / "pages");
  const std::string usage =
      "Usage: sortbench-compare PROGRAM... [OPTION]...\nTry "
      "'sortbench-compare --help'\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases{
      {{kHeapSort, "--html", "pages"},
       "sortbench-compare: pages is a folder\n"},
      {{kHeapSort, "--html", kHeapSort},
       "sortbench-compare: the HTML page " + kHeapSort +
           " would overwrite the program " + kHeapSort + "\n"},
      {{kHeapSort, "--html", "a.x", "--csv", "./a.x"},
       "sortbench-compare: --html and --csv name the same file\n" + usage},
      {{kHeapSort, "--html", "no/such/r.html"},
       "sortbench-compare: no/such/r.html cannot be written: its folder "
       "no/such does not exist\n"},
  };
  for (const Case& c : cases) {
    const sbtest::RunResult result = tool(kCompare, c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir() / "a.x"));
  }
  // A file size limit below the page: the system's reason, no page, no
  // part of one.
  sbtest::RunOptions limited;
  limited.fileSizeLimitBytes = 20000;
  const sbtest::RunResult full =
      tool(kCompare, {kHeapSort, "--sizes", "8", "-r", "2", "--html", "r.html"},
           limited);
  EXPECT_EQ(full.exitStatus, 1) << full.err;
  EXPECT_NE(full.err.find("sortbench-compare: no HTML page written: cannot "
                          "write r.html: File too large\n"),
            std::string::npos)
      << full.err;
  EXPECT_FALSE(fs::exists(dir() / "r.html"));
  for (const auto& entry : fs::directory_iterator(dir())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("r.html"))
        << entry.path();
  }
  // A link is replaced by the whole page, as every output of the tools
  // is: what it pointed to (here /dev/full) is never written.
  fs::create_symlink("/dev/full", dir() / "full.html");
  const sbtest::RunResult linked = tool(
      kCompare, {kHeapSort, "--sizes", "8", "-r", "2", "--html", "full.html"});
  EXPECT_EQ(linked.exitStatus, 0) << linked.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir() / "full.html")));
  EXPECT_TRUE(sbtest::readFile(dir() / "full.html").ends_with("</html>\n"));
}

// sortbench-growth --html: the fits and the chart as SVG, rendered.
TEST_F(HtmlReportTest, GrowthPageHoldsTheFitsAndTheChart) {
  const sbtest::RunResult run =
      tool(kHeapSort, {"--sizes", "100,200,400,800,1600"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  { std::ofstream(dir() / "report.txt") << run.out; }
  const sbtest::RunResult result = tool(
      kGrowth, {"data.csv", "report.txt", "-o", "g.png", "--html", "g.html"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("page: g.html\n"), std::string::npos);
  const std::string page = sbtest::readFile(dir() / "g.html");
  expectSelfContained(page);
  EXPECT_NE(page.find("<pre class=\"fits\">compares  ~ "), std::string::npos);
  EXPECT_NE(page.find("\ntime      ~ "), std::string::npos);
  EXPECT_EQ(count(page, "<svg"), 1u);

  // Refused: the page over an input, over the chart, or a folder.
  fs::create_directory(dir() / "pages");
  for (const auto& [html, error] :
       std::vector<std::pair<std::string, std::string>>{
           {"data.csv",
            "sortbench-growth: the HTML page data.csv would overwrite the "
            "input data.csv\n"},
           {"./g.png",
            "sortbench-growth: the HTML page ./g.png is the chart "
            "too\n"},
           {"pages", "sortbench-growth: the HTML page pages is a folder\n"}}) {
    const sbtest::RunResult refused = tool(
        kGrowth, {"data.csv", "report.txt", "-o", "g.png", "--html", html});
    EXPECT_EQ(refused.exitStatus, 2) << html;
    EXPECT_EQ(refused.err, error);
  }

  if (browser.chromium.empty()) {
    GTEST_SKIP() << "chromium not found on PATH (Debian package chromium)";
  }
  const std::string dom =
      browser.dom(dir() / "g.html", "#test", profile(), "1280,1600");
  EXPECT_NE(dom.find("data-ready=\"yes\""), std::string::npos) << dom;
  EXPECT_NE(dom.find("data-players=\"0\""), std::string::npos);
  EXPECT_EQ(count(dom, "<svg"), 1u);
  EXPECT_NE(dom.find("Growth fits"), std::string::npos);
}

}  // namespace
