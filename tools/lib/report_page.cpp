/*
 * Builds HTML pages as strings that carry their style and script inside them. A page is
 * pageStart(), then body parts, then pageEnd(); runPage() puts one such page together itself. What
 * playerElement() returns is only a frame: once the page is loaded, the script from pageEnd()
 * finds it by its class, fetches the element whose id is in data-trace, parses that element's text
 * as JSON and draws the bars. Class names, data-act values and ids in the markup must therefore
 * match the selectors in kScript and kStyle.
 */
#include "report_page.h"

namespace tools {

namespace {

// The page's style: the system's fonts, a column that fits a phone, tables
// that scroll sideways rather than widen the page.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; --ink: #1b1f24; --muted: #57606a; --line: #d0d7de;
  --bar: #6e8fb5; --cmp: #d98b00; --swp: #c2185b; --cpy: #2e7d32; --src: #8e5bc8; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 72rem; padding: 1rem; color: var(--ink);
  font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue",
  Arial, sans-serif; line-height: 1.45; background: #fff; }
h1 { font-size: 1.6rem; margin: 0.2rem 0 0.6rem; }
h2 { font-size: 1.45rem; margin-top: 2rem; border-bottom: 2px solid var(--line); }
h3 { font-size: 1.25rem; margin-top: 1.8rem; border-bottom: 1px solid var(--line); }
h4 { font-size: 1.02rem; margin: 1.2rem 0 0.4rem; }
.player h4 { margin: 0.2rem 0; }
ul { padding-left: 1.3rem; }
pre { background: #f6f8fa; padding: 0.6rem; overflow-x: auto; font-size: 0.85rem; }
.table-wrap { overflow-x: auto; margin: 0.5rem 0 1rem; }
table { border-collapse: collapse; font-size: 0.85rem; }
th, td { border: 1px solid var(--line); padding: 0.25rem 0.5rem; vertical-align: top; }
thead th { background: #f6f8fa; position: sticky; top: 0; }
table.numeric td { text-align: right; white-space: nowrap; }
figure { margin: 1rem 0; }
svg.chart { width: 100%; height: auto; max-width: 100%; border: 1px solid var(--line); }
.note { color: var(--muted); }
.players { display: grid; grid-template-columns: repeat(auto-fill, minmax(20rem, 1fr));
  gap: 1rem; }
.player { border: 1px solid var(--line); border-radius: 6px; padding: 0.6rem; }
.player:focus-within, .player:focus { outline: 2px solid var(--bar); }
.row { display: flex; align-items: flex-end; gap: 1px; height: 7rem;
  border-bottom: 1px solid var(--line); margin: 0.3rem 0; }
.row.store { height: 3.5rem; }
.row-name { font-size: 0.75rem; color: var(--muted); }
.bar { flex: 1 1 0; min-width: 2px; background: var(--bar); }
.bar.empty { background: transparent; border: 1px dashed var(--line); height: 100%; }
.bar.cmp { background: var(--cmp); }
.bar.swp { background: var(--swp); }
.bar.cpy { background: var(--cpy); }
.bar.src { background: var(--src); }
.controls { display: flex; flex-wrap: wrap; gap: 0.4rem; align-items: center; }
.controls button { font: inherit; padding: 0.3rem 0.7rem; min-width: 3.2rem; }
.counts { font-variant-numeric: tabular-nums; margin: 0.3rem 0; }
.op { font-size: 0.8rem; color: var(--muted); min-height: 1.2em; }
.legend span { display: inline-block; width: 0.8em; height: 0.8em; margin: 0 0.2em 0 0.6em; }
@media (max-width: 40rem) { body { padding: 0.5rem; } .row { height: 5rem; }
  .players { grid-template-columns: 1fr; } }
)css";

// The players: each plays its trace's operations on the bars of the array
// and of every store the sort copies to (a buffer, a held value). Space
// plays and pauses, the arrows step, Home and End go to either end. With
// #test in the address every player plays to the end at once and writes
// what it ended with into its data- attributes.
constexpr std::string_view kScript = R"js(
(function () {
  "use strict";
  var speeds = [600, 300, 150, 60, 20, 5, 1];
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function isInt(v) { return typeof v === "number" && Math.floor(v) === v; }
  function check(t) {
    if (!t || typeof t !== "object") return "not a JSON object";
    if (!Array.isArray(t.initial) || !t.initial.every(isInt)) return "no initial array";
    if (!Array.isArray(t.operations)) return "no operations";
    var n = t.initial.length;
    for (var k = 0; k < t.operations.length; k++) {
      var o = t.operations[k], bad = "operation " + (k + 1) + " cannot be played";
      if (!o || typeof o !== "object") return bad;
      if (o.op === "compare") { if (!isInt(o.x) || !isInt(o.y)) return bad; }
      else if (o.op === "swap") {
        if (!isInt(o.i) || !isInt(o.j) || o.i < 0 || o.j < 0 || o.i >= n || o.j >= n) return bad;
      } else if (o.op === "copy") {
        if (typeof o.from !== "string" || typeof o.to !== "string" || !isInt(o.value) ||
            !isInt(o.j) || o.j < 0 || o.j > 1000000 || (o.to === "array" && o.j >= n) ||
            (o.from === "array" && (!isInt(o.i) || o.i < 0 || o.i >= n))) return bad;
      } else return bad;
    }
    return "";
  }
  function Player(root, trace) {
    var self = this, n = trace.initial.length, ops = trace.operations;
    var stores = [], sizes = {};
    ops.forEach(function (o) {
      if (o.op !== "copy") return;
      [[o.from, o.i], [o.to, o.j]].forEach(function (s) {
        if (s[0] === "array") return;
        if (!(s[0] in sizes)) { sizes[s[0]] = 0; stores.push(s[0]); }
        if (isInt(s[1]) && s[1] >= 0) sizes[s[0]] = Math.max(sizes[s[0]], s[1] + 1);
      });
    });
    var top = 1;
    trace.initial.forEach(function (v) { top = Math.max(top, v); });
    ops.forEach(function (o) { if (o.op === "copy") top = Math.max(top, o.value); });
    var stage = root.querySelector(".stage");
    var rows = {};
    function addRow(name, size, isStore) {
      if (isStore) stage.appendChild(el("div", "row-name", name));
      var row = el("div", isStore ? "row store" : "row");
      row.setAttribute("aria-hidden", "true");
      var bars = [];
      for (var i = 0; i < size; i++) { var b = el("div", "bar"); row.appendChild(b); bars.push(b); }
      stage.appendChild(row);
      rows[name] = bars;
    }
    addRow("array", n, false);
    stores.forEach(function (s) { addRow(s, Math.max(1, sizes[s]), true); });
    var countsEl = root.querySelector(".counts"), opEl = root.querySelector(".op");
    var playBtn = root.querySelector("[data-act=play]");
    var speedEl = root.querySelector("input[type=range]");
    var state, timer = null;
    function reset() {
      state = { at: 0, values: { array: trace.initial.slice() },
                counts: { compare: 0, swap: 0, copy: 0 }, marks: [] };
      stores.forEach(function (s) { state.values[s] = new Array(Math.max(1, sizes[s])).fill(null); });
    }
    function apply(o) {
      var v = state.values;
      state.counts[o.op]++;
      if (o.op === "compare") {
        state.marks = [];
        Object.keys(v).forEach(function (name) {
          v[name].forEach(function (x, i) { if (x === o.x || x === o.y) state.marks.push([name, i, "cmp"]); });
        });
      } else if (o.op === "swap") {
        var a = v.array, t = a[o.i]; a[o.i] = a[o.j]; a[o.j] = t;
        state.marks = [["array", o.i, "swp"], ["array", o.j, "swp"]];
      } else {
        state.marks = [[o.to, o.j, "cpy"]];
        if (o.from in v && isInt(o.i) && o.i >= 0 && o.i < v[o.from].length) state.marks.push([o.from, o.i, "src"]);
        v[o.to][o.j] = o.value;
      }
      state.at++;
    }
    function describe(o) {
      if (!o) return "";
      if (o.op === "compare") return "compare " + o.x + " with " + o.y;
      if (o.op === "swap") return "swap positions " + o.i + " and " + o.j;
      return "copy " + o.value + " from " + o.from + (o.from === "value" ? "" : " " + o.i) +
             " to " + o.to + " " + o.j;
    }
    function draw() {
      Object.keys(rows).forEach(function (name) {
        rows[name].forEach(function (b, i) {
          var x = state.values[name][i];
          b.className = x === null || x === undefined ? "bar empty" : "bar";
          b.style.height = x === null || x === undefined ? "" : Math.max(2, 100 * x / top) + "%";
          b.title = name + " " + i + ": " + (x === null ? "empty" : x);
        });
      });
      state.marks.forEach(function (m) {
        var b = rows[m[0]] && rows[m[0]][m[1]];
        if (b) b.classList.add(m[2]);
      });
      countsEl.textContent = "compares " + state.counts.compare + " \u00b7 swaps " +
        state.counts.swap + " \u00b7 copies " + state.counts.copy + " \u00b7 operation " +
        state.at + " of " + ops.length;
      opEl.textContent = state.at === ops.length ? "done: " + state.values.array.join(" ")
                                                 : describe(ops[state.at - 1]);
      playBtn.textContent = timer ? "Pause" : "Play";
      playBtn.setAttribute("aria-pressed", timer ? "true" : "false");
    }
    function stop() { if (timer) { clearTimeout(timer); timer = null; } }
    function tick() {
      var s = Number(speedEl.value), steps = s >= 7 ? 8 : 1;
      for (var k = 0; k < steps && state.at < ops.length; k++) apply(ops[state.at]);
      if (state.at >= ops.length) { timer = null; draw(); return; }
      timer = setTimeout(tick, speeds[s - 1]);
      draw();
    }
    function goTo(at) {
      stop(); reset();
      while (state.at < Math.min(at, ops.length)) apply(ops[state.at]);
      draw();
    }
    self.play = function () {
      if (timer) { stop(); draw(); return; }
      if (state.at >= ops.length) reset();
      timer = setTimeout(tick, 0); draw();
    };
    self.step = function (d) { goTo(Math.max(0, state.at + d)); };
    self.toEnd = function () { goTo(ops.length); };
    self.result = function () {
      var a = state.values.array, sorted = true;
      for (var i = 1; i < a.length; i++) if (a[i - 1] > a[i]) sorted = false;
      root.dataset.final = a.join(",");
      root.dataset.sorted = sorted ? "yes" : "no";
      root.dataset.compares = state.counts.compare;
      root.dataset.swaps = state.counts.swap;
      root.dataset.copies = state.counts.copy;
      root.dataset.state = "done";
    };
    root.querySelector("[data-act=play]").addEventListener("click", self.play);
    root.querySelector("[data-act=back]").addEventListener("click", function () { self.step(-1); });
    root.querySelector("[data-act=step]").addEventListener("click", function () { self.step(1); });
    root.querySelector("[data-act=reset]").addEventListener("click", function () { goTo(0); });
    root.querySelector("[data-act=end]").addEventListener("click", self.toEnd);
    root.addEventListener("keydown", function (e) {
      var onButton = e.target && e.target.tagName === "BUTTON";
      if (e.key === " " && !onButton) { self.play(); e.preventDefault(); }
      else if (e.key === "ArrowRight" && e.target.type !== "range") { self.step(1); e.preventDefault(); }
      else if (e.key === "ArrowLeft" && e.target.type !== "range") { self.step(-1); e.preventDefault(); }
      else if (e.key === "Home") { goTo(0); e.preventDefault(); }
      else if (e.key === "End") { self.toEnd(); e.preventDefault(); }
    });
    reset(); draw();
  }
  var testing = /(^|[#&])test\b/.test(location.hash.slice(1));
  var players = document.querySelectorAll(".player");
  var done = 0, failed = 0;
  Array.prototype.forEach.call(players, function (root) {
    var block = document.getElementById(root.dataset.trace), trace = null, why = "";
    try { trace = JSON.parse(block ? block.textContent : ""); } catch (e) { why = "its trace is not JSON"; }
    if (!why) why = check(trace);
    if (why) {
      root.querySelector(".stage").appendChild(el("p", "note", "This sort cannot be played: " + why + "."));
      root.querySelector(".controls").hidden = true;
      root.dataset.state = "error"; failed++;
      return;
    }
    var p = new Player(root, trace);
    if (testing) { p.toEnd(); p.result(); done++; }
  });
  document.body.dataset.players = String(players.length);
  document.body.dataset.played = String(done);
  document.body.dataset.unplayable = String(failed);
  var page = document.documentElement;
  document.body.dataset.overflow = page.scrollWidth > page.clientWidth + 1 ? "yes" : "no";
  document.body.dataset.ready = "yes";
})();
)js";

}  // namespace

// Takes raw text and makes it fit both between tags and inside quoted attributes; playerElement()
// uses its caption in both places. Text that is already escaped must not be passed in, since its
// ampersands would be escaped again and the reader would see the entities. Going byte by byte
// suits UTF-8, because the bytes of a longer character are all above the ASCII range and match no
// case here.
std::string htmlText(std::string_view text) {
  std::string out;
  // A lower bound, since no character gets shorter; text with escapes may still grow the string.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // One pass over the input means the ampersands of the replacements are not looked at again.
      // With one replacement pass per character, this one would have to come first.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // The quotes matter only in attributes: an unescaped one in a caption would end aria-label
      // early and turn the rest into attributes.
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // Line breaks and runs of spaces pass unchanged, which the preformatted fits in runPage()
      // depend on.
      default:
        out += c;
    }
  }
  return out;
}

std::string scriptJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  // Runs by index because the two separators below are three bytes long and need a look ahead.
  for (size_t k = 0; k < json.size(); ++k) {
    const char c = json[k];
    if (c == '<') {
      // A '<' in a string could otherwise begin a closing script tag and cut the trace off in the
      // middle. The doubled backslash puts a single one into the output, so one byte becomes six.
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xe2' && k + 2 < json.size() && json[k + 1] == '\x80' &&
               (json[k + 2] == '\xa8' || json[k + 2] == '\xa9')) {
      // U+2028 and U+2029 are the bytes e2 80 a8 and e2 80 a9. JSON allows them raw in a string,
      // while older JavaScript engines take them for line ends in a string literal. Other
      // characters that begin with e2, such as the euro sign (e2 82 ac), are copied byte by byte,
      // and so is a sequence cut short at the end of the input.
      out += json[k + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      // Two here and one from the loop: a separator at 10 to 12 is followed by 13.
      k += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Cuts a standalone SVG document down to what can stand in an HTML body: the XML declaration,
// doctype and comments before the first "<svg" are dropped, and the rest is kept to the end as it
// is. The empty string means there is nothing to embed, and runPage() then writes a note in place
// of the figure.
std::string inlineSvg(std::string_view svg) {
  const size_t start = svg.find("<svg");
  // The whole text is searched for a script, also the part that would be dropped, because a script
  // in an inline SVG runs as part of the page. Both searches are case-sensitive.
  if (start == std::string_view::npos ||
      svg.find("<script") != std::string_view::npos) {
    return "";
  }
  std::string element(svg.substr(start));
  // 4 is the length of "<svg", so the new attributes come directly after the element's name and
  // before its own. HTML keeps the first of two attributes with the same name, so a class or role
  // already present gives way to these. The class brings in the svg.chart rule, which fits the
  // drawing to the width of the column.
  element.insert(4, " class=\"chart\" role=\"img\"");
  return element;
}

// Leaves the body open, so pageEnd() has to follow. The title is raw text and is escaped here.
std::string pageStart(std::string_view title) {
  // The charset comes before the title so that the browser knows the encoding when it reaches that
  // text. Without the viewport line a phone would lay the page out at desktop width, and the
  // narrow-screen rules at the end of kStyle would not take effect. The style goes in unescaped,
  // as entities are not decoded there either.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
         "charset=\"utf-8\">\n<meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\">\n<title>" +
         htmlText(title) + "</title>\n<style>" + std::string(kStyle) +
         "</style>\n</head>\n<body>\n";
}

// The script runs as soon as it is parsed and looks for players once, so each player and its trace
// must be in the page before this. It goes in unescaped, which means kScript must not contain a
// closing script tag, not even in a string or comment.
std::string pageEnd() {
  return "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
}

// traceId must be the id of an element in the same page whose text is the trace as JSON. If there
// is none, the script parses an empty text, fails, hides the controls and puts a note into the
// stage. Both arguments are raw text.
std::string playerElement(std::string_view traceId, std::string_view caption) {
  // The tabindex lets the div take the focus, without which the keys would work only from its
  // buttons and slider. The stage stays empty until the script adds a row of bars for the array
  // and one for each store. The slider's 1 to 7 select an entry of speeds in kScript: the initial
  // 3 gives 150 ms between operations. A change to its range needs a change there too. The legend
  // takes its colours from the same variables as the marked bars.
  return "<div class=\"player\" tabindex=\"0\" data-trace=\"" +
         htmlText(traceId) + "\" aria-label=\"" + htmlText(caption) +
         "\">\n<h4>" + htmlText(caption) +
         "</h4>\n<div class=\"stage\"></div>\n"
         "<p class=\"counts\" aria-live=\"off\"></p>\n"
         "<p class=\"op\"></p>\n"
         "<div class=\"controls\">"
         "<button type=\"button\" data-act=\"reset\" "
         "title=\"Home\">Start</button>"
         "<button type=\"button\" data-act=\"back\" "
         "title=\"Left arrow\">Back</button>"
         "<button type=\"button\" data-act=\"play\" "
         "title=\"Space\">Play</button>"
         "<button type=\"button\" data-act=\"step\" "
         "title=\"Right arrow\">Step</button>"
         "<button type=\"button\" data-act=\"end\" title=\"End\">End</button>"
         "<label>speed <input type=\"range\" min=\"1\" max=\"7\" "
         "value=\"3\"></label></div>\n"
         "<p class=\"legend note\"><span "
         "style=\"background:var(--cmp)\"></span>"
         "compared<span style=\"background:var(--swp)\"></span>swapped"
         "<span style=\"background:var(--cpy)\"></span>copied to"
         "<span style=\"background:var(--src)\"></span>copied from</p>\n"
         "</div>\n";
}

// Text arguments are raw and escaped here; svg is the one that enters the page as markup, by way
// of inlineSvg().
std::string runPage(std::string_view tool, std::string_view notes,
                    std::string_view fits, std::string_view svg,
                    std::string_view problem) {
  std::string html = pageStart(tool) + "<h1>" + htmlText(tool) + "</h1>\n";
  // One paragraph per line: "a\n\nb" gives three, the middle one empty, while a final line break
  // adds none and empty notes give none at all.
  for (size_t start = 0; start < notes.size();) {
    size_t end = notes.find('\n', start);
    // The last line may lack its line break. The step past end then puts start at size + 1, which
    // still ends the loop.
    if (end == std::string_view::npos) end = notes.size();
    html += "<p class=\"note\">" + htmlText(notes.substr(start, end - start)) +
            "</p>\n";
    start = end + 1;
  }
  // The pre element keeps the line breaks and column spacing of fits. The id lets a link lead
  // straight to the chart.
  html += "<h2>Growth fits</h2>\n<pre class=\"fits\">" + htmlText(fits) +
          "</pre>\n<h2 id=\"chart\">Chart</h2>\n";
  const std::string element = inlineSvg(svg);
  if (!element.empty()) {
    html += "<figure>" + element + "</figure>\n";
  } else {
    // Reached when svg is empty or inlineSvg() turned it down. The sentence gets its full stop
    // here, so problem should come without one. When there is a drawing, problem is not shown.
    html +=
        "<p class=\"note\">No chart: " +
        htmlText(problem.empty() ? "gnuplot drew no SVG document" : problem) +
        ".</p>\n";
  }
  // This page has no players, yet the script still runs: it records 0 players on the body, whether
  // the page is wider than the window, and finally that it is ready.
  return html + pageEnd();
}

}  // namespace tools
