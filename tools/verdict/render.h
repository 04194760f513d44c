// The verdict's text, made of what it found and nothing else: the line of
// each size sorted or skipped, of each family, of a child that ended, the
// growth warnings and the hints, and the last line from the tally.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "honesty.h"
#include "plan.h"
#include "run.h"
#include "tally.h"
#include "verdict_lines.h"
#include "watched.h"

namespace verdict {

// "N = 0 … 33 and 59 other sizes to 4093", "29 sizes of N = 0 … 33": how a
// set of sizes is said.
std::string sizesText(const std::vector<int64_t>& sizes);

// The ok line of a sort of size N of input, with its counts.
std::string okLine(int64_t N, std::string_view input, const Sorted& sorted);

// The line of the array name of size N skipped for why, under a limit of
// limit seconds: the limit has passed, or the size would not fit.
std::string skippedLine(int64_t N, std::string_view name, const Skip& why,
                        double limit);

// The command that sorts the input name again at size N, for a verdict
// program started as invocation whose arrays were drawn from seed (a
// certification case and an array of values are the same in every run).
std::string reproduce(std::string_view invocation, std::string_view name,
                      int64_t N, uint64_t seed);

// The line of a child that ended while it sorted the input name of size
// N: by rule (the body ended the program, or ran past the end of the
// array), said how, and with or without a sanitizer's report.
std::string endLine(protocol::Rule rule, std::string_view how,
                    bool sanitizerReport, int64_t N, std::string_view name,
                    std::string_view invocation, uint64_t seed);

// The lines of one sort of size N of input: its problems, each said whole
// with the command that sorts the array again (for a verdict program
// started as invocation) or, where again says it was broken on input
// before, short on a listed size and not at all on another; or its ok
// line where it is listed.
std::vector<std::string> sortLines(int64_t N, std::string_view input,
                                   const Sorted& sorted,
                                   const std::vector<Problem>& problems,
                                   const std::vector<bool>& again, bool listed,
                                   std::string_view invocation, uint64_t seed);

// The line of a body whose result under the adversary at N is not in the
// order its answers fixed.
std::string outsideLine(int64_t N);

// The line of the exhaustive families: failed of run of arrays sorted,
// stopped by stopper when run < arrays.
std::string exhaustiveFamilyLine(int failed, int run, int arrays,
                                 std::string_view stopper);

// The warning that the compares of input grew faster than N log N over its
// sizes from kFittedFrom up (at least kFewestFitted of them), or none.
std::optional<std::string> growthWarning(std::string_view input,
                                         std::span<const double> sizes,
                                         std::span<const double> compares);

// "at N = 0 … 33 and 79 other sizes to 4095 and the powers of two to
// 16384": what every input other than random passed; "at no size" when
// one passed none.
std::string otherInputsTried(const Tally& tally);

// The last line of the verdict, of a body that is a reference sort where
// reference says so, and a sort that compares nothing where nonComparison
// does. A body that broke the comparisons rule without a single counted
// comparison is told how to declare itself one.
std::string lastLine(const Tally& tally, const Settings& settings,
                     bool reference, bool nonComparison = false);

// Whether the time limit passed before anything of what the settings ask
// for was checked.
bool nothingChecked(const Tally& tally, const Settings& settings);

// The exit status of the verdict: 0 when the body passed (also up to a
// size, or nothing was checked unless the settings make that a failure),
// 1 when it failed.
int exitStatus(const Tally& tally, const Settings& settings);

}  // namespace verdict
