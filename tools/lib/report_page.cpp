/*
 * Builds complete HTML pages as strings, with style, script and charts inside the one document.
 * pageStart() leaves the body open, the caller appends content such as chartFigures() and
 * playerElement(), and pageEnd() adds the script and closes the page; runPage() does all this for
 * a tool's report. Plain text goes in through htmlText() and charts through inlineSvg(), while
 * scriptJson() readies JSON for a script element. The functions share no changing state, but the
 * class names and data attributes they write are those that kStyle and kScript look up, so both
 * sides must change together.
 */
#include "report_page.h"

#include <utility>

#include "gnuplot.h"

namespace tools {

namespace {

// The page's style: the system's fonts, a column that fits a phone, tables
// that scroll sideways rather than widen the page. Charts are shown at the
// size they were drawn (so that their text keeps its size), the page's in
// a window wide enough for it, else the phone's; either scrolls sideways
// in its figure rather than shrink where even that is too wide.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; --ink: #1b1f24; --muted: #57606a; --line: #d0d7de;
  --bar: #6e8fb5; --cmp: #d98b00; --swp: #c2185b; --cpy: #2e7d32; --src: #8e5bc8;
  --bad: #d1242f; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 72rem; padding: 1rem; color: var(--ink);
  font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue",
  Arial, sans-serif; line-height: 1.45; background: #fff; }
h1 { font-size: 1.6rem; margin: 0.2rem 0 0.6rem; }
h2 { font-size: 1.45rem; margin-top: 2rem; border-bottom: 2px solid var(--line); }
h3 { font-size: 1.1rem; margin-top: 1.8rem; border-bottom: 1px solid var(--line); }
h4 { font-size: 1.02rem; margin: 1.2rem 0 0.4rem; }
.player h4 { margin: 0.2rem 0; }
ul { padding-left: 1.3rem; }
pre { background: #f6f8fa; padding: 0.6rem; overflow-x: auto; font-size: 0.85rem; }
.table-wrap { overflow-x: auto; margin: 0.5rem 0 1rem; }
table { border-collapse: collapse; font-size: 0.85rem; }
th, td { border: 1px solid var(--line); padding: 0.25rem 0.5rem; vertical-align: top; }
thead th { background: #f6f8fa; position: sticky; top: 0; }
table.numeric td { text-align: right; white-space: nowrap; }
.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(22rem, 1fr));
  gap: 1rem; margin: 0.5rem 0 1rem; }
.card { border: 1px solid var(--line); border-radius: 6px; padding: 0.6rem; }
.card h3, .card h4 { margin: 0 0 0.4rem; border: none; }
.card dl { margin: 0; font-size: 0.85rem; }
.card dt { font-weight: 600; }
.card dd { margin: 0 0 0.4rem 1rem; overflow-wrap: anywhere; }
figure { margin: 1rem 0; }
figure.chart-box { overflow-x: auto; }
svg.chart { display: block; max-width: none; border: 1px solid var(--line); }
.chart-phone { display: none; }
.note { color: var(--muted); }
.players { display: grid; grid-template-columns: repeat(auto-fill, minmax(20rem, 1fr));
  gap: 1rem; }
.player { border: 1px solid var(--line); border-radius: 6px; padding: 0.6rem; }
.player:focus-within, .player:focus { outline: 2px solid var(--bar); }
.line { display: flex; align-items: flex-end; gap: 0.4rem; }
.line .row { flex: 1 1 auto; }
.row { display: flex; align-items: flex-end; gap: 1px; height: 7rem;
  border-bottom: 1px solid var(--line); margin: 0.3rem 0; }
.row.store { height: 3.5rem; }
.row-name { font-size: 0.75rem; color: var(--muted); }
.held { flex: 0 0 1.6rem; display: flex; flex-direction: column; align-items: stretch; }
.held .row { width: 100%; border-left: 1px dashed var(--line); padding-left: 2px; }
.held .row-name { text-align: center; }
.held.off { visibility: hidden; }
.bar { flex: 1 1 0; min-width: 2px; background: var(--bar); }
.bar.empty { background: transparent; border: 1px dashed var(--line); height: 100%; }
.bar.cmp { background: var(--cmp); }
.bar.swp { background: var(--swp); }
.bar.cpy { background: var(--cpy); }
.bar.src { background: var(--src); }
.bar.bad, .sq.bad { background: repeating-linear-gradient(135deg, var(--bad) 0 3px,
  #fff 3px 5px); box-shadow: inset 0 0 0 1px var(--bad); }
.controls { display: flex; flex-wrap: wrap; gap: 0.4rem; align-items: center; }
.controls button { font: inherit; padding: 0.3rem 0.7rem; min-width: 3.2rem; }
.counts { font-variant-numeric: tabular-nums; margin: 0.3rem 0; }
.op { font-size: 0.8rem; color: var(--muted); min-height: 1.2em; }
.op.wrong { color: var(--bad); font-weight: 600; }
.legend .key { white-space: nowrap; margin-right: 0.8em; }
.legend .sq { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.25em; }
@media (max-width: 40rem) { body { padding: 0.5rem; } .row { height: 5rem; }
  .players { grid-template-columns: 1fr; } }
)css";

// The players: each plays its trace's operations on the bars of the array,
// of every buffer the sort copies to, and of a value it holds outside both
// (a local it read without a primitive), drawn beside the array while it is
// held. Bars are as high as their value's rank. Space plays and pauses,
// the arrows step, Home and End go to either end. With #test in the
// address every player plays to the end at once (with #test&at=K, to
// operation K) and writes what it ended with into its data- attributes,
// and the page writes the smallest size of the text of the charts shown
// and how many legend keys a line break splits.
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
  // The memories of a swap's two elements: the array unless it names
  // another ("in" for both, "i_in" and "j_in" for each).
  function swapped(o) {
    return [o.i_in || o["in"] || "array", o.j_in || o["in"] || "array"];
  }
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
        var m = swapped(o);
        if (!isInt(o.i) || !isInt(o.j) || o.i < 0 || o.j < 0 || o.i > 1000000 ||
            o.j > 1000000 || typeof m[0] !== "string" || typeof m[1] !== "string" ||
            m[0] === "value" || m[1] === "value" ||
            (m[0] === "array" && o.i >= n) || (m[1] === "array" && o.j >= n)) return bad;
      } else if (o.op === "copy") {
        if (typeof o.from !== "string" || typeof o.to !== "string" || !isInt(o.value) ||
            !isInt(o.j) || o.j < 0 || o.j > 1000000 || (o.to === "array" && o.j >= n) ||
            (o.from === "array" && (!isInt(o.i) || o.i < 0 || o.i >= n))) return bad;
      } else return bad;
    }
    return "";
  }
  // Each value's rank among the sorted distinct values of list.
  function ranks(list) {
    var distinct = list.slice().sort(function (a, b) { return a - b; })
      .filter(function (v, k, s) { return k === 0 || s[k - 1] !== v; });
    var rank = new Map();
    distinct.forEach(function (v, k) { rank.set(v, k); });
    return { of: function (v) { return rank.get(v); }, count: distinct.length };
  }
  // For each operation, the value held outside the array and the buffers
  // after it, or null: a value the sort copies from such a place is held
  // from its copy there, if the trace has one, else from the first
  // operation since the last copy back that shows it held (a compare of
  // it, or a copy over its place in the array), to its copy back.
  function heldValues(initial, ops) {
    var mem = { array: initial.slice() }, over = [], held = new Array(ops.length).fill(null);
    function at(name) { if (!(name in mem)) mem[name] = []; return mem[name]; }
    ops.forEach(function (o, k) {
      over.push(undefined);
      if (o.op === "swap") {
        var m = swapped(o), x = at(m[0]), y = at(m[1]), t = x[o.i];
        x[o.i] = y[o.j]; y[o.j] = t;
      } else if (o.op === "copy" && o.to !== "value") {
        if (o.to === "array") over[k] = mem.array[o.j];
        at(o.to)[o.j] = o.value;
      }
    });
    var from = 0, copied = null;
    ops.forEach(function (o, k) {
      if (o.op === "copy" && o.to === "value") copied = k;
      if (o.op !== "copy" || o.from !== "value") return;
      var start = k;
      for (var t = copied === null ? from : k; t < k; t++) {
        var p = ops[t];
        if ((p.op === "compare" && (p.x === o.value || p.y === o.value)) ||
            (p.op === "copy" && p.to === "array" && over[t] === o.value)) { start = t; break; }
      }
      if (copied !== null) start = copied;
      for (t = start; t <= k; t++) held[t] = o.value;
      from = k + 1;
      copied = null;
    });
    return held;
  }
  function Player(root, trace) {
    var self = this, n = trace.initial.length, ops = trace.operations;
    var stores = [], sizes = {};
    ops.forEach(function (o) {
      if (o.op === "compare") return;
      var m = o.op === "swap" ? swapped(o) : [o.from, o.to];
      [[m[0], o.i], [m[1], o.j]].forEach(function (s) {
        if (s[0] === "array" || s[0] === "value") return;
        if (!(s[0] in sizes)) { sizes[s[0]] = 0; stores.push(s[0]); }
        if (isInt(s[1]) && s[1] >= 0) sizes[s[0]] = Math.max(sizes[s[0]], s[1] + 1);
      });
    });
    var all = trace.initial.slice();
    ops.forEach(function (o) { if (o.op === "copy") all.push(o.value); });
    var rank = ranks(all);
    function height(x) {
      return rank.count < 2 ? 100 : 8 + 92 * rank.of(x) / (rank.count - 1);
    }
    var held = heldValues(trace.initial, ops);
    var holds = held.some(function (v) { return v !== null; });
    var stage = root.querySelector(".stage");
    var rows = {}, heldBox = null;
    function addRow(parent, name, size, cls) {
      var row = el("div", cls);
      row.setAttribute("aria-hidden", "true");
      row.dataset.row = name;
      var bars = [];
      for (var i = 0; i < size; i++) {
        var b = el("div", "bar"); b.dataset.i = String(i); row.appendChild(b); bars.push(b);
      }
      parent.appendChild(row);
      rows[name] = bars;
    }
    var line = el("div", "line");
    stage.appendChild(line);
    addRow(line, "array", n, "row");
    if (holds) {
      heldBox = el("div", "held off");
      heldBox.appendChild(el("div", "row-name", "held"));
      addRow(heldBox, "held", 1, "row");
      line.appendChild(heldBox);
    }
    stores.forEach(function (s) {
      stage.appendChild(el("div", "row-name", s));
      addRow(stage, s, Math.max(1, sizes[s]), "row store");
    });
    var countsEl = root.querySelector(".counts"), opEl = root.querySelector(".op");
    var playBtn = root.querySelector("[data-act=play]");
    var speedEl = root.querySelector("input[type=range]");
    var state, timer = null;
    function reset() {
      state = { at: 0, values: { array: trace.initial.slice() }, held: null,
                counts: { compare: 0, swap: 0, copy: 0 }, marks: [], recent: [], places: null };
      stores.forEach(function (s) { state.values[s] = new Array(Math.max(1, sizes[s])).fill(null); });
    }
    // The place that holds value, other than taken: the held value when it
    // is the one, else among equal values the one nearest to where the
    // sort last worked, the array before the buffers.
    function placeOf(value, taken) {
      var same = function (p) { return taken && p[0] === taken[0] && p[1] === taken[1]; };
      var k = state.at, starts = k === 0 || held[k - 1] !== held[k];
      if (state.held === value && !starts && !same(["held", 0])) return ["held", 0];
      var best = null, bestScore = Infinity;
      ["array"].concat(stores).forEach(function (name, r) {
        state.values[name].forEach(function (x, i) {
          if (x !== value || same([name, i])) return;
          var score = (r + 1) * 1e9 + i;
          state.recent.forEach(function (m, age) {
            if (m[0] === name) score = Math.min(score, 4 * Math.abs(m[1] - i) + age);
          });
          if (score < bestScore) { bestScore = score; best = [name, i]; }
        });
      });
      if (!best && state.held === value && !same(["held", 0])) return ["held", 0];
      return best;
    }
    function apply(o) {
      var v = state.values, k = state.at;
      state.counts[o.op]++;
      state.held = held[k];
      state.places = null;
      if (o.op === "compare") {
        var p = placeOf(o.x, null), q = placeOf(o.y, p);
        state.marks = [];
        state.places = [p, q];
        if (p) state.marks.push([p[0], p[1], "cmp"]);
        if (q) state.marks.push([q[0], q[1], "cmp"]);
      } else if (o.op === "swap") {
        var m = swapped(o), x = v[m[0]], y = v[m[1]], t = x[o.i];
        x[o.i] = y[o.j]; y[o.j] = t;
        state.marks = [[m[0], o.i, "swp"], [m[1], o.j, "swp"]];
      } else {
        state.marks = [o.to === "value" ? ["held", 0, "cpy"] : [o.to, o.j, "cpy"]];
        if (o.from === "value") state.marks.push(["held", 0, "src"]);
        else if (o.from in v && isInt(o.i) && o.i >= 0 && o.i < v[o.from].length) state.marks.push([o.from, o.i, "src"]);
        if (o.to in v) v[o.to][o.j] = o.value;
      }
      state.recent = state.marks.filter(function (m) { return m[0] !== "held"; })
        .concat(state.recent).slice(0, 6);
      state.at++;
    }
    function where(p) {
      if (!p) return "";
      return p[0] === "held" ? " (held)" : " (" + (p[0] === "array" ? "a" : p[0]) + "[" + p[1] + "])";
    }
    function describe(o) {
      if (!o) return "";
      if (o.op === "compare") {
        var p = state.places || [];
        return "compare " + o.x + where(p[0]) + " with " + o.y + where(p[1]);
      }
      if (o.op === "swap") {
        var m = swapped(o);
        if (m[0] === "array" && m[1] === "array") return "swap positions " + o.i + " and " + o.j;
        return "swap " + m[0] + " " + o.i + " and " + m[1] + " " + o.j;
      }
      return "copy " + o.value + " from " + (o.from === "value" ? "the held value" : o.from + " " + o.i) +
             " to " + (o.to === "value" ? "a held value" : o.to + " " + o.j);
    }
    // The places where the final array is out of order, and what is wrong.
    function wrongEnd() {
      var a = state.values.array, marks = [], first = "";
      for (var i = 1; i < a.length; i++) {
        if (a[i - 1] <= a[i]) continue;
        if (!first) first = "a[" + (i - 1) + "] = " + a[i - 1] + " > a[" + i + "] = " + a[i];
        marks.push(["array", i - 1, "bad"], ["array", i, "bad"]);
      }
      var want = trace.initial.slice().sort(function (x, y) { return x - y; });
      var got = a.slice().sort(function (x, y) { return x - y; });
      var changed = want.some(function (x, k) { return x !== got[k]; });
      if (!first && !changed) return null;
      var text = "done, wrong: " + (first ? "not in order: " + first : "in order") +
        (changed ? (first ? "; " : ", but ") + "its values are not the ones it started with" : "");
      return { marks: marks, text: text };
    }
    // At the end nothing is held, and a wrong result's marks stand alone.
    function draw() {
      var end = state.at === ops.length, wrong = end ? wrongEnd() : null;
      var heldNow = end ? null : state.held;
      Object.keys(rows).forEach(function (name) {
        rows[name].forEach(function (b, i) {
          var x = name === "held" ? heldNow : state.values[name][i];
          var none = x === null || x === undefined;
          b.className = none ? "bar empty" : "bar";
          b.style.height = none ? "" : height(x) + "%";
          b.title = name + (name === "held" ? "" : " " + i) + ": " + (none ? "empty" : x);
        });
      });
      if (heldBox) heldBox.className = heldNow === null ? "held off" : "held";
      (wrong ? wrong.marks : state.marks).forEach(function (m) {
        var b = rows[m[0]] && rows[m[0]][m[1]];
        if (b) b.classList.add(m[2]);
      });
      countsEl.textContent = "compares " + state.counts.compare + " \u00b7 swaps " +
        state.counts.swap + " \u00b7 copies " + state.counts.copy + " \u00b7 operation " +
        state.at + " of " + ops.length;
      opEl.className = wrong ? "op wrong" : "op";
      opEl.textContent = end ? (wrong ? wrong.text : "done") + ": " + state.values.array.join(" ")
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
    self.goTo = goTo;
    self.toEnd = function () { goTo(ops.length); };
    self.result = function () {
      var a = state.values.array, sorted = true;
      for (var i = 1; i < a.length; i++) if (a[i - 1] > a[i]) sorted = false;
      root.dataset.final = a.join(",");
      root.dataset.sorted = sorted ? "yes" : "no";
      root.dataset.compares = state.counts.compare;
      root.dataset.swaps = state.counts.swap;
      root.dataset.copies = state.counts.copy;
      root.dataset.at = state.at;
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
  // The smallest size on screen, in CSS pixels, of any text of the charts
  // shown: its font size times its chart's scale.
  function chartText() {
    var least = Infinity, texts = 0;
    Array.prototype.forEach.call(document.querySelectorAll("svg.chart"), function (svg) {
      if (!svg.getClientRects().length) return;
      var style = getComputedStyle(svg), box = svg.getBoundingClientRect();
      var inner = box.width - parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth);
      var view = svg.viewBox && svg.viewBox.baseVal;
      var scale = view && view.width ? inner / view.width : 1;
      Array.prototype.forEach.call(svg.querySelectorAll("text, tspan"), function (t) {
        var own = Array.prototype.some.call(t.childNodes, function (c) {
          return c.nodeType === 3 && c.textContent.trim() !== "";
        });
        if (!own) return;
        least = Math.min(least, parseFloat(getComputedStyle(t).fontSize) * scale);
        texts++;
      });
    });
    document.body.dataset.chartTexts = String(texts);
    document.body.dataset.chartTextPx = texts ? least.toFixed(2) : "";
  }
  // How many legend keys there are, and how many a line break splits.
  function legendKeys() {
    var keys = document.querySelectorAll(".legend .key"), split = 0;
    Array.prototype.forEach.call(keys, function (k) { if (k.getClientRects().length > 1) split++; });
    document.body.dataset.legendKeys = String(keys.length);
    document.body.dataset.legendKeysSplit = String(split);
  }
  var hash = location.hash.slice(1);
  var testing = /(^|[#&])test\b/.test(hash);
  var stepTo = /(^|&)at=([0-9]+)/.exec(hash);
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
    if (testing) {
      if (stepTo) p.goTo(Number(stepTo[2])); else p.toEnd();
      p.result(); done++;
    }
  });
  document.body.dataset.players = String(players.length);
  document.body.dataset.played = String(done);
  document.body.dataset.unplayable = String(failed);
  if (testing) { chartText(); legendKeys(); }
  var page = document.documentElement;
  document.body.dataset.overflow = page.scrollWidth > page.clientWidth + 1 ? "yes" : "no";
  document.body.dataset.ready = "yes";
})();
)js";

// The player's legend: each square with its label, never apart. Out of
// order is striped, told apart from swapped also without colour.
std::string legend() {
  // Apart from "bad", a mark names both a bar class and a colour property in kStyle: "cmp" gives
  // var(--cmp), the colour of .bar.cmp. A new mark needs its colour there and an entry here.
  std::string keys;
  // Only the first pair spells out its type: the list takes its element type from it, and the bare
  // braces convert to that.
  for (const auto& [mark, label] : {std::pair{"cmp", "compared"},
                                    {"swp", "swapped"},
                                    {"cpy", "copied to"},
                                    {"src", "copied from"},
                                    {"bad", "out of order at the end"}}) {
    // Compared as a string_view, since == on two character pointers would compare addresses. The
    // stripes of "bad" are a gradient and not one colour, so its square uses the class that shares
    // a rule with .bar.bad.
    const std::string square =
        std::string_view(mark) == "bad"
            ? "<span class=\"sq bad\">"
            : std::string("<span class=\"sq\" style=\"background:var(--") +
                  mark + ")\">";
    // The first closing tag ends the empty square, the second the key. kStyle allows no line break
    // inside a key, so the blank behind it is where the legend can wrap.
    keys += "<span class=\"key\">" + square + "</span>" + label + "</span> ";
  }
  return keys;
}

}  // namespace

// Works in a single pass, so an ampersand it writes is not escaped again. Text that was escaped
// before would be, which is why a text must pass through once only. The bytes of multi-byte UTF-8
// characters are all 0x80 or above, match no case and are copied as they are. With quotes false
// the result fits between tags but not in an attribute value, which a quote could end.
std::string htmlText(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += quotes ? "&quot;" : "\"";
        break;
      case '\'':
        // The numeric form, as HTML 4 has no named entity for the apostrophe.
        out += quotes ? "&#39;" : "'";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Replaces characters that could disturb a script element with JSON's own escapes, which
// JSON.parse() turns back, so the data stays the same. In valid JSON the three ASCII ones occur
// only inside strings, where such escapes are allowed; json must therefore be JSON already.
// htmlText() would not do here, because browsers do not decode entities inside a script element.
std::string scriptJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (size_t k = 0; k < json.size(); ++k) {
    const char c = json[k];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xe2' && k + 2 < json.size() && json[k + 1] == '\x80' &&
               (json[k + 2] == '\xa8' || json[k + 2] == '\xa9')) {
      // E2 80 A8 and E2 80 A9 are U+2028 and U+2029 in UTF-8: legal in JSON strings, but line ends
      // to older JavaScript. Characters that share the first two bytes, such as the dash E2 80 94,
      // fail the test on the third. The length test keeps the look ahead within json when it ends
      // in a cut character.
      out += json[k + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      // Two here and one from the loop pass over all three bytes.
      k += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Cuts the svg element out of a standalone document, prefixes its ids and marks it as a chart. An
// empty result means there is nothing to show, which chartFigures() treats as a chart not drawn.
// Ids share one namespace across an HTML page, so of several charts on a page all but one need a
// prefix of their own; otherwise a reference in one could pick up an element of another.
std::string inlineSvg(std::string_view svg, std::string_view idPrefix) {
  // An XML declaration or document type before the element has no place in the middle of an HTML
  // page, so the copy starts at the tag.
  const size_t start = svg.find("<svg");
  // The search covers the whole input, and a hit drops the chart altogether instead of cutting the
  // tag out.
  if (start == std::string_view::npos ||
      svg.find("<script") != std::string_view::npos) {
    return "";
  }
  std::string element;
  const std::string_view rest = svg.substr(start);
  element.reserve(rest.size());
  // Each round copies one byte or, where one of the names starts, writes the name with the prefix
  // and jumps past the name. With "phone-", id="clip" becomes id="phone-clip" and url(#clip)
  // becomes url(#phone-clip), so the two still match.
  for (size_t k = 0; k < rest.size();) {
    bool renamed = false;
    // Definitions and references must be renamed together, or clip paths and reused symbols would
    // lose their targets. The href entries include the '#', so links to other documents stay as
    // they are; they also match the end of xlink:href, as nothing is asked of the character before
    // them.
    for (const std::string_view name :
         {"id='", "id=\"", "href='#", "href=\"#", "url(#"}) {
      if (idPrefix.empty() || !rest.substr(k).starts_with(name)) continue;
      // id=... only as a whole attribute name.
      if (name.starts_with("id") && k > 0 && rest[k - 1] != ' ' &&
          rest[k - 1] != '\t' && rest[k - 1] != '\n') {
        // Otherwise an attribute that merely ends in these letters, such as data-id, would get the
        // prefix too.
        continue;
      }
      element.append(name).append(idPrefix);
      k += name.size();
      renamed = true;
      break;
    }
    if (!renamed) element += rest[k++];
  }
  // Position 4 is just behind the tag name, since the element starts with the bracket and "svg",
  // which the loop copies unchanged. kStyle and the script's chartText() find charts by this
  // class; the role presents the drawing to screen readers as one image.
  element.insert(4, " class=\"chart\" role=\"img\"");
  return element;
}

// Gives a note, a single figure or a pair of which the style shows one, depending on how many
// charts inlineSvg() returns.
std::string chartFigures(const PageCharts& charts) {
  const std::string page = inlineSvg(charts.page);
  // Both charts may end up in the same page, so this one gets prefixed ids while the other keeps
  // its own.
  const std::string phone = inlineSvg(charts.phone, "phone-");
  // charts.problem is looked at only when both charts are missing; with one drawn it is not shown.
  // The full stop is added here, so a problem text that ends in one would show two.
  if (page.empty() && phone.empty()) {
    return "<p class=\"note\">No chart: " +
           htmlText(charts.problem.empty() ? "gnuplot drew no SVG document"
                                           : charts.problem) +
           ".</p>\n";
  }
  // A lone chart gets neither chart-page nor chart-phone: either class would hide it on one side
  // of the width limit from pageStart(), with nothing in its place.
  if (page.empty() || phone.empty()) {
    return "<figure class=\"chart-box\">" + (page.empty() ? phone : page) +
           "</figure>\n";
  }
  // The style alone chooses between the two: kStyle hides chart-phone, and the width rule from
  // pageStart() swaps them in a narrow window, also when the window is resized later. chartText()
  // in the script skips the hidden one, which has no boxes on screen.
  return "<figure class=\"chart-box chart-page\">" + page +
         "</figure>\n<figure class=\"chart-box chart-phone\">" + phone +
         "</figure>\n";
}

std::string pageStart(std::string_view title) { return pageStart(title, ""); }

// Writes everything up to the opening body tag; a heading is the caller's to add, as runPage()
// does. title is escaped, but style goes in as it is, so it must be plain CSS without a closing
// style tag. Were kPageChartWidth 900, the limit would be 900 + 2 + 32 - 1 = 933: a window of 933
// pixels shows the phone's chart, one of 934 the page's.
std::string pageStart(std::string_view title, std::string_view style) {
  // The page's chart, with its border, fits the column of a window this
  // wide (1rem of padding on either side); a narrower one shows the
  // phone's.
  const std::string charts =
      "@media (max-width: " + std::to_string(kPageChartWidth + 2 + 32 - 1) +
      "px) { .chart-page { display: none; } .chart-phone { display: block; } "
      "}\n";
  // The order of the three style parts matters. A media query adds no weight of its own, so the
  // rule that shows chart-phone beats the one in kStyle that hides it only by coming later. The
  // caller's rules come last and can override both the same way. Without the viewport line a phone
  // would lay the page out at a desktop-like width, and the width rule would not take effect
  // there.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
         "charset=\"utf-8\">\n<meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\">\n<title>" +
         htmlText(title) + "</title>\n<style>" + std::string(kStyle) + charts +
         std::string(style) + "</style>\n</head>\n<body>\n";
}

// Must come after all content: the script runs as soon as the browser reaches it and looks up
// players and charts right then, so an element added behind it would be missed. On a page without
// players it still records in the body's data attributes whether the page is wider than its window
// and, last of all, that it is ready.
std::string pageEnd() {
  // kScript goes in unescaped, so it must not contain a closing script tag, even within a string
  // or comment.
  return "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
}

// Writes only the frame of a player, which the script fills with bars and connects to the buttons.
// traceId is the id of an element placed before pageEnd()'s script, whose text is the trace as
// JSON. If that element is missing, does not parse or holds an operation that cannot be played,
// the script writes the reason into the stage, hides the controls and goes on with the next
// player. The caption serves both as the heading and as the name screen readers give the player.
std::string playerElement(std::string_view traceId, std::string_view caption) {
  // The script finds the parts by these class names and data-act values; a missing button would
  // make addEventListener() throw and stop the script for the whole page. tabindex lets the player
  // itself take the focus, so that the keys reach it. The range ends at 7 because the script has
  // seven delays: the initial 3 means 150 ms between operations, while 7 means 1 ms and eight
  // operations at a time.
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
         "<p class=\"legend note\">" +
         legend() +
         "</p>\n<p class=\"note scale\">Bar heights show each value's rank "
         "among the sort's values, not its size.</p>\n</div>\n";
}

// tool, notes and fits are all escaped here, so they must come as plain text; HTML in them would
// show as its source. The page has no player, but the script in pageEnd() still measures it.
std::string runPage(std::string_view tool, std::string_view notes,
                    std::string_view fits, const PageCharts& charts) {
  std::string html = pageStart(tool) + "<h1>" + htmlText(tool) + "</h1>\n";
  // Each line becomes a paragraph. "a\nb" gives two: the first ends at 1 and sets start to 2, the
  // second ends at the size, 3, and sets start to 4, which ends the loop. A final line break adds
  // no empty paragraph, but a blank line between others does.
  for (size_t start = 0; start < notes.size();) {
    size_t end = notes.find('\n', start);
    // The last line may have no line break. Left at npos, end + 1 would wrap to 0 and the loop
    // would start over without end.
    if (end == std::string_view::npos) end = notes.size();
    html += "<p class=\"note\">" + htmlText(notes.substr(start, end - start)) +
            "</p>\n";
    start = end + 1;
  }
  // The pre element keeps the line breaks and columns of fits. chartFigures() returns finished
  // HTML and so is not escaped again.
  html += "<h2>Growth fits</h2>\n<pre class=\"fits\">" + htmlText(fits) +
          "</pre>\n<h2 id=\"chart\">Chart</h2>\n" + chartFigures(charts);
  return html + pageEnd();
}

}  // namespace tools
