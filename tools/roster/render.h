// The outputs of a roster, each a pure function of its rows (tally.h):
// the markdown table on standard output, --csv, --json, --junit FILE and
// --html FILE. None of them reads a file, a clock or the environment: the
// same roster gives the same bytes, run locally or gathered from Slurm.
#pragma once

#include <string>
#include <string_view>

#include "tally.h"

namespace roster {

// The table on standard output: a title line with the count of each
// outcome, a line per way the run differs from a default (not sandboxed,
// not sanitized) and one with the limits, then a row per submission in
// the roster's order (submission, verdict, sizes passed, compiles, and with
// a reference its time ratio at the largest size timed), with a reference
// a table of the ratio at each size timed, then the first build errors of
// each submission that does not compile, each in a fenced block. Cells
// are valid GitHub markdown (| escaped, < > & as entities) and printable
// (control characters as \xNN).
std::string markdownRoster(const Roster& roster);

// A header line, then a line per submission: its name, outcome, verdict,
// first rule broken, compiles, sizes passed, largest size passed, first
// build error line, seconds, kept from an earlier run, and for each size
// timed three columns (ratio, low and high end of its interval; empty
// where the submission has no time there). Fields quoted as RFC 4180 says
// when they hold a comma, a quote or a line break, their bytes as the rows
// hold them (a spreadsheet's data, not a terminal's); lines end with \n.
std::string csvRoster(const Roster& roster);

// One JSON object: the run's settings (version, sandboxed, sanitized,
// limits, reference, sizes) and "submissions", an object per row with
// stable snake_case keys, numbers as numbers, every string valid UTF-8.
std::string jsonRoster(const Roster& roster);

// JUnit XML: <testsuites> holding one <testsuite>, a <testcase> per
// submission (classname) and case (name): "compiles" first, then each
// rule of its verdict; a rule broken is a <failure> with the verdict's line
// as its message and the verdict's whole output as its text, a rule not
// reached (the build failed) is <skipped/>, a task that ended before its
// verdict (not the submission's doing) an <error>. Counts in the
// attributes are those of the cases; every character is escaped or
// replaced so that a strict XML 1.0 parser reads it.
std::string junitRoster(const Roster& roster);

// The roster page: one file with no network, the table (sortable by a
// click on each heading, numbers as numbers), then a section per
// submission with its build errors, its whole verdict, its datasheet where
// the verdict gave one and the player of its traced sort.
std::string htmlRoster(const Roster& roster);

// A ratio cell as the roster's table shows it: "0.63× (0.61–0.65)", with ~
// before it where the interval holds 1 ("~0.98× (0.95–1.02)").
std::string ratioText(const TimeRatio& time);

// The sizes-passed cell: "21, largest 2097152", or "none".
std::string sizesPassedText(const Row& row);

}  // namespace roster
