// The --html pages of sortbench-compare and sortbench-growth, opened in
// headless Chromium: the rendered page holds every program, table and
// chart, and each player played to the end leaves its bars in order.
// Nothing here asserts on a measured time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "gnuplot.h"
#include "html.h"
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

// The bars of one row of a player, as the page left them: the classes of
// each and its height in percent (0 when it has none).
struct Bar {
  std::string classes;
  double height = 0;
};

// The players of a dumped page, each by its trace's id: each row of bars
// by its name ("array", "buffer 1", "held"), with its attributes.
struct PlayerDom {
  std::string attributes;  // of the player's element
  std::map<std::string, std::vector<Bar>> rows;
  std::string op;          // what it says of the last operation
  bool heldShown = false;  // the held value's bar is drawn
};

std::map<std::string, PlayerDom> playersOf(const std::string& dom) {
  std::map<std::string, PlayerDom> players;
  const std::regex player("<div class=\"player\"[^>]*>");
  const std::regex trace("data-trace=\"([^\"]*)\"");
  const std::regex row(
      "<div class=\"row[^\"]*\"[^>]*data-row=\"([^\"]*)\"[^>]*>");
  const std::regex bar("<div class=\"(bar[^\"]*)\"[^>]*>");
  const std::regex height("height: ([0-9.]+)%");
  std::vector<std::pair<size_t, std::string>> starts;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), player);
       it != std::sregex_iterator(); ++it) {
    starts.emplace_back(static_cast<size_t>(it->position()), it->str());
  }
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1].first : dom.size();
    const std::string segment =
        dom.substr(starts[k].first, end - starts[k].first);
    std::smatch id;
    if (!std::regex_search(starts[k].second, id, trace)) continue;
    PlayerDom& found = players[id[1].str()];
    found.attributes = starts[k].second;
    std::smatch op;
    if (std::regex_search(segment, op,
                          std::regex("<p class=\"op[^\"]*\">([^<]*)</p>"))) {
      found.op = op[1].str();
    }
    found.heldShown = segment.find("<div class=\"held\">") != std::string::npos;
    for (auto r = std::sregex_iterator(segment.begin(), segment.end(), row);
         r != std::sregex_iterator(); ++r) {
      const size_t from = static_cast<size_t>(r->position() + r->length());
      const std::string rest =
          segment.substr(from, segment.find("</div></", from) - from + 6);
      std::vector<Bar>& bars = found.rows[(*r)[1].str()];
      for (auto b = std::sregex_iterator(rest.begin(), rest.end(), bar);
           b != std::sregex_iterator(); ++b) {
        Bar one;
        one.classes = (*b)[1].str();
        std::smatch h;
        const std::string tag = b->str();
        if (std::regex_search(tag, h, height))
          one.height = std::stod(h[1].str());
        bars.push_back(one);
      }
    }
  }
  return players;
}

// The places of a player lit with cls ("cmp", "bad"): "array 3", "held 0".
std::vector<std::string> lit(const PlayerDom& player, const std::string& cls) {
  std::vector<std::string> places;
  for (const auto& [name, bars] : player.rows) {
    for (size_t i = 0; i < bars.size(); ++i) {
      std::istringstream classes(bars[i].classes);
      for (std::string c; classes >> c;) {
        if (c == cls) places.push_back(name + " " + std::to_string(i));
      }
    }
  }
  std::sort(places.begin(), places.end());
  return places;
}

// The levels of the headings of a page, in order.
std::vector<int> headingLevels(const std::string& page) {
  std::vector<int> levels;
  for (const std::string& level : matches(page, "<h([1-6])[ >]")) {
    levels.push_back(std::stoi(level));
  }
  return levels;
}

// Whether the headings start at h1 and never skip a level going down.
void expectHeadingsInOrder(const std::string& page) {
  const std::vector<int> levels = headingLevels(page);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels[0], 1);
  for (size_t k = 1; k < levels.size(); ++k) {
    EXPECT_LE(levels[k], levels[k - 1] + 1)
        << "heading " << k + 1 << " of " << ::testing::PrintToString(levels);
  }
}

// The page at each width draws its charts' text at least 10 CSS pixels
// high, as the page itself measured it (font size times the chart's
// scale), keeps each of the players' legend keys (5 each) on one line,
// and does not scroll sideways.
void expectReadableCharts(const Browser& browser, const fs::path& page,
                          const fs::path& profile, int players) {
  for (const std::string size : {"1400,2000", "500,2000"}) {
    const std::string dom = browser.dom(page, "#test", profile, size);
    const std::vector<std::string> least =
        matches(dom, "data-chart-text-px=\"([0-9.]+)\"");
    const std::vector<std::string> texts =
        matches(dom, "data-chart-texts=\"([0-9]+)\"");
    ASSERT_EQ(least.size(), 1u) << size;
    ASSERT_EQ(texts.size(), 1u) << size;
    EXPECT_GT(std::stoi(texts[0]), 20) << size;
    EXPECT_GE(std::stod(least[0]), 10.0) << size;
    EXPECT_NE(dom.find("data-overflow=\"no\""), std::string::npos) << size;
    EXPECT_NE(dom.find("data-legend-keys=\"" + std::to_string(5 * players) +
                       "\" data-legend-keys-split=\"0\""),
              std::string::npos)
        << size << ": " << matches(dom, "(<body[^>]*>)").at(0);
  }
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
    EXPECT_NE(page.find("<h3>" + escaped + "</h3>"), std::string::npos)
        << title;
  }
  expectHeadingsInOrder(page);
  expectReadableCharts(browser, dir() / "r.html", profile(), 2);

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
  EXPECT_EQ(count(dom, "<svg"), 2u)
      << "one chart, drawn for a page and a phone";
  EXPECT_NE(dom.find("verdict: passed"), std::string::npos);
  EXPECT_NE(dom.find("no program failed a check"), std::string::npos);
  // What kind of sort each is, read back from its verdict: heapsort
  // swaps two equal values, the merge sort keeps their order; a card each.
  for (const auto& [label, stable] :
       std::initializer_list<std::pair<std::string, std::string>>{
           {"sortbench-heap_sort", "no ("},
           {"sortbench-merge_sort", "yes ("}}) {
    EXPECT_NE(
        result.out.find("\n- " + label + ": stable: " +
                        stable.substr(0, stable.size() - 2) + ", in place: "),
        std::string::npos)
        << label << "\n"
        << result.out;
    EXPECT_NE(dom.find("<section class=\"card\"><h3>" + label +
                       "</h3><dl><dt>stable</dt><dd>" + stable),
              std::string::npos)
        << label;
  }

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

// A page of players of hand-made traces, each the smallest that shows a
// fault of the player: equal values, a value held in a local, a wrong
// result, values from INT32_MIN to INT32_MAX.
class PlayerPageTest : public HtmlReportTest {
 protected:
  void SetUp() override {
    if (browser.chromium.empty()) {
      GTEST_SKIP() << "chromium not found on PATH (Debian package chromium)";
    }
    const std::vector<std::pair<std::string, std::string>> traces{
        // Six equal values: a swap, then a compare of two of them.
        {"equal",
         R"({"initial": [7, 7, 7, 7, 7, 7], "operations": [
{"op": "swap", "i": 2, "j": 3},
{"op": "compare", "x": 7, "y": 7, "result": 0}]})"},
        // An insertion sort of 3 1 2 whose key is a local read without a
        // primitive: only its copies back name it ("from": "value"); then
        // a last compare, with nothing held.
        {"held",
         R"({"initial": [3, 1, 2], "operations": [
{"op": "compare", "x": 3, "y": 1, "result": 1},
{"op": "copy", "from": "array", "i": 0, "to": "array", "j": 1, "value": 3},
{"op": "copy", "from": "value", "to": "array", "j": 0, "value": 1},
{"op": "compare", "x": 3, "y": 2, "result": 1},
{"op": "copy", "from": "array", "i": 1, "to": "array", "j": 2, "value": 3},
{"op": "compare", "x": 1, "y": 2, "result": -1},
{"op": "copy", "from": "value", "to": "array", "j": 1, "value": 2},
{"op": "compare", "x": 2, "y": 3, "result": -1}]})"},
        // A sort that stops too soon: 2 4 1 3 is not in order.
        {"wrong",
         R"({"initial": [4, 2, 1, 3], "operations": [
{"op": "compare", "x": 4, "y": 2, "result": 1},
{"op": "swap", "i": 0, "j": 1}]})"},
        {"extremes",
         R"({"initial": [-2147483648, -2147483647, -1, 0, 5, 2147483647], "operations": [
{"op": "compare", "x": 0, "y": 5, "result": -1}]})"},
        // A value copied into a held place and back.
        {"explicit",
         R"({"initial": [2, 1], "operations": [
{"op": "copy", "from": "array", "i": 1, "to": "value", "j": 0, "value": 1},
{"op": "copy", "from": "array", "i": 0, "to": "array", "j": 1, "value": 2},
{"op": "copy", "from": "value", "to": "array", "j": 0, "value": 1}]})"},
        // Swaps in a buffer, then across it and the array, as the trace
        // names them; the end is in order but for a lost 6.
        {"buffer",
         R"({"initial": [5, 6], "operations": [
{"op": "copy", "from": "array", "i": 0, "to": "buffer 1", "j": 0, "value": 5},
{"op": "copy", "from": "array", "i": 1, "to": "buffer 1", "j": 1, "value": 6},
{"op": "swap", "i": 0, "j": 1, "in": "buffer 1"},
{"op": "copy", "from": "buffer 1", "i": 0, "to": "array", "j": 0, "value": 6},
{"op": "copy", "from": "buffer 1", "i": 1, "to": "array", "j": 1, "value": 5},
{"op": "swap", "i": 1, "j": 0, "i_in": "buffer 1", "j_in": "array"}]})"},
    };
    std::string page = tools::pageStart("players");
    for (const auto& [id, json] : traces) {
      page += tools::playerElement(id, id) +
              "<script type=\"application/json\" id=\"" + id + "\">" +
              tools::scriptJson(json) + "</script>\n";
    }
    std::ofstream(dir() / "players.html") << page + tools::pageEnd();
  }

  // The players after the first at operations of each, in a window of
  // size.
  std::map<std::string, PlayerDom> playedTo(
      int at, const std::string& size = "1400,1600") {
    const std::string dom =
        browser.dom(dir() / "players.html", "#test&at=" + std::to_string(at),
                    profile(), size);
    EXPECT_NE(dom.find("data-played=\"6\""), std::string::npos) << dom;
    return playersOf(dom);
  }
};

// A compare lights the two places it compared, by position: of six equal
// values only the two beside the swap before it.
TEST_F(PlayerPageTest, LightsTheTwoPositionsCompared) {
  struct Case {
    std::string trace;
    int at;
    std::vector<std::string> compared;
  };
  for (const Case& c : std::vector<Case>{
           {"equal", 2, {"array 2", "array 3"}},
           {"held", 1, {"array 0", "array 1"}},
           {"held", 4, {"array 1", "array 2"}},
           // The key, held, against a[0].
           {"held", 6, {"array 0", "held 0"}},
           {"extremes", 1, {"array 3", "array 4"}},
       }) {
    std::map<std::string, PlayerDom> players = playedTo(c.at);
    ASSERT_TRUE(players.count(c.trace)) << c.trace;
    EXPECT_EQ(lit(players[c.trace], "cmp"), c.compared)
        << c.trace << " at " << c.at << ": " << players[c.trace].op;
  }
}

// A value held outside the array is drawn beside it while it is held, and
// not after it is copied back.
TEST_F(PlayerPageTest, DrawsAHeldValueWhileItIsHeld) {
  struct Case {
    int at;
    bool shown;
    std::string op;
  };
  for (const Case& c : std::vector<Case>{
           {0, false, ""},
           {2, true, "copy 3 from array 0 to array 1"},
           {3, true, "copy 1 from the held value to array 0"},
           {5, true, "copy 3 from array 1 to array 2"},
           {6, true, "compare 1 (a[0]) with 2 (held)"},
       }) {
    std::map<std::string, PlayerDom> players = playedTo(c.at);
    const PlayerDom& held = players["held"];
    EXPECT_EQ(held.heldShown, c.shown) << c.at;
    EXPECT_EQ(held.op, c.op) << c.at;
    ASSERT_EQ(held.rows.count("held"), 1u);
    if (c.shown) {
      EXPECT_GT(held.rows.at("held").at(0).height, 0) << c.at;
    }
    // The traces without a held value have no place for one.
    EXPECT_EQ(players["equal"].rows.count("held"), 0u);
  }
  // A value copied to a held place is held from that copy on.
  struct Explicit {
    int at;
    bool shown;
    std::vector<std::string> copiedTo;
    std::string op;
  };
  for (const Explicit& c : std::vector<Explicit>{
           {1, true, {"held 0"}, "copy 1 from array 1 to a held value"},
           {2, true, {"array 1"}, "copy 2 from array 0 to array 1"},
           {3, false, {"array 0"}, "done: 1 2"},
       }) {
    const PlayerDom explicitly = playedTo(c.at)["explicit"];
    EXPECT_EQ(explicitly.heldShown, c.shown) << c.at;
    EXPECT_EQ(lit(explicitly, "cpy"), c.copiedTo) << c.at;
    EXPECT_EQ(explicitly.op, c.op) << c.at;
  }
  // Copied back, it is lit as the copy's source; after that it is gone,
  // as it is at the end of any sort.
  const PlayerDom back = playedTo(7)["held"];
  EXPECT_TRUE(back.heldShown);
  EXPECT_EQ(lit(back, "src"), (std::vector<std::string>{"held 0"}));
  const PlayerDom end = playedTo(8)["held"];
  EXPECT_FALSE(end.heldShown);
  EXPECT_EQ(lit(end, "cmp"), (std::vector<std::string>{"array 1", "array 2"}));
  EXPECT_EQ(end.op, "done: 1 2 3");
}

// A final array out of order is marked where it is, and said; one in
// order is not.
TEST_F(PlayerPageTest, MarksAWrongResult) {
  std::map<std::string, PlayerDom> players = playedTo(99);
  EXPECT_EQ(lit(players["wrong"], "bad"),
            (std::vector<std::string>{"array 1", "array 2"}));
  EXPECT_EQ(players["wrong"].op,
            "done, wrong: not in order: a[1] = 4 &gt; a[2] = 1: 2 4 1 3");
  EXPECT_NE(players["wrong"].attributes.find("data-sorted=\"no\""),
            std::string::npos);
  // Its marks stand alone: the last swap's are not drawn over them.
  EXPECT_EQ(lit(players["wrong"], "swp"), std::vector<std::string>{});
  EXPECT_EQ(lit(playedTo(2)["equal"], "swp"), std::vector<std::string>{});
  EXPECT_EQ(lit(playedTo(1)["equal"], "swp"),
            (std::vector<std::string>{"array 2", "array 3"}));
  EXPECT_EQ(lit(players["held"], "bad"), std::vector<std::string>{});
  EXPECT_EQ(lit(players["extremes"], "bad"), std::vector<std::string>{});
  // Before its end a sort is not judged.
  EXPECT_EQ(lit(playedTo(1)["wrong"], "bad"), std::vector<std::string>{});
}

// A swap outside the array swaps there, and lights the two places it
// names; one across the buffer and the array (the last) leaves 5 5, a
// result in order whose values changed, which is said to be wrong.
TEST_F(PlayerPageTest, SwapsWhereTheTraceSays) {
  struct Case {
    int at;
    std::vector<std::string> swapped;
    std::string op;
  };
  for (const Case& c : std::vector<Case>{
           {3, {"buffer 1 0", "buffer 1 1"}, "swap buffer 1 0 and buffer 1 1"},
           {6,
            {},
            "done, wrong: in order, but its values are not the ones it "
            "started with: 5 5"},
       }) {
    std::map<std::string, PlayerDom> players = playedTo(c.at);
    const PlayerDom& buffer = players["buffer"];
    EXPECT_EQ(lit(buffer, "swp"), c.swapped) << c.at;
    EXPECT_EQ(buffer.op, c.op) << c.at;
  }
  // The array kept its order through the swap in the buffer: 5 below 6.
  const std::vector<Bar> array = playedTo(3)["buffer"].rows["array"];
  ASSERT_EQ(array.size(), 2u);
  EXPECT_LT(array[0].height, array[1].height);
}

// Every value of INT32_MIN to INT32_MAX has a bar that shows, higher for a
// larger value, at either width.
TEST_F(PlayerPageTest, ScalesBarsSoThatEveryValueShows) {
  for (const std::string size : {"1400,1600", "500,1600"}) {
    std::map<std::string, PlayerDom> players = playedTo(0, size);
    const std::vector<Bar>& bars = players["extremes"].rows["array"];
    ASSERT_EQ(bars.size(), 6u);
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_GE(bars[i].height, 5) << i;
      if (i > 0) {
        EXPECT_GT(bars[i].height, bars[i - 1].height) << i;
      }
    }
    const std::vector<Bar>& equal = players["equal"].rows["array"];
    ASSERT_EQ(equal.size(), 6u);
    for (const Bar& bar : equal) EXPECT_EQ(bar.height, equal[0].height);
  }
}

// The compare page's headings, whatever levels its blocks have, start at
// its h1 and go down one level at a time: one input's report (## and ###)
// and several inputs', whose table of every input comes before the first
// input's heading (#).
TEST(ComparePageHeadings, GoDownOneLevelAtATime) {
  struct Case {
    std::vector<int> blocks;  // the levels of the blocks' headings
    std::vector<int> page;    // the page's headings, from its h1
  };
  for (const Case& c : std::vector<Case>{
           // Then the chart's and the players' h2, the program's h3 and
           // its player's h4.
           {{2, 3, 3, 2, 3}, {1, 2, 3, 3, 2, 3, 2, 2, 3, 4}},
           {{2, 3, 1, 2, 3, 1, 2}, {1, 2, 3, 2, 3, 4, 2, 3, 2, 2, 3, 4}},
           {{3, 2}, {1, 2, 2, 2, 2, 3, 4}},
       }) {
    std::vector<compare::ReportBlock> blocks;
    for (const int level : c.blocks) {
      compare::ReportBlock block;
      block.kind = compare::ReportBlock::Kind::kHeading;
      block.level = level;
      block.text = "level " + std::to_string(level);
      blocks.push_back(block);
    }
    compare::Trace trace{"prog", "random", "{}", ""};
    const std::string page =
        compare::htmlReport(blocks, {"prog"}, {}, {trace}, "footer");
    EXPECT_EQ(headingLevels(page), c.page)
        << ::testing::PrintToString(c.blocks);
    expectHeadingsInOrder(page);
  }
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
  // The second chart of a page names its ids, and refers to them, apart
  // from the first's; an attribute that merely ends in id is left alone.
  EXPECT_EQ(tools::inlineSvg("<svg><g id='a'/><use xlink:href='#a'/><path "
                             "fill=\"url(#g)\" id=\"g\" grid='x'/></svg>",
                             "phone-"),
            "<svg class=\"chart\" role=\"img\"><g id='phone-a'/><use "
            "xlink:href='#phone-a'/><path fill=\"url(#phone-g)\" "
            "id=\"phone-g\" grid='x'/></svg>");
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
  EXPECT_EQ(count(page, "<svg"), 2u) << "drawn for a page and a phone";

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
  EXPECT_EQ(count(dom, "<svg"), 2u);
  EXPECT_NE(dom.find("Growth fits"), std::string::npos);
  expectHeadingsInOrder(dom);
  expectReadableCharts(browser, dir() / "g.html", profile(), 0);
}

}  // namespace
