// The programs of a comparison: each named program found, with its timing
// twin and its verdict beside it, and known to be a sortbench program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expected.h"
#include "files.h"
#include "options.h"
#include "results.h"
#include "tool.h"

namespace compare {

// Finds each named program, its timing twin and its verdict, and checks
// that each is a sortbench program of one sort body, by its --version
// (which runs in a new folder of work). Fails with kBadUsage, before any
// long run, on a program that is missing, is not a sortbench program, is a
// timing twin, or has no twin.
tools::Expected<std::vector<Program>, tools::Failure> findPrograms(
    const std::vector<std::string>& names, tools::TempFolder& work);

// Names each program for the tables and the chart: by its file name;
// where programs of other bodies would share a label, by their bodies'
// file stems, then by their bodies' paths; the same body given again gets
// " (2)", " (3)" and so on, never another program's label.
void labelPrograms(std::vector<Program>& programs);

// A file name as every output shows it, on one line: a line feed as \n, a
// tab as \t, a carriage return as \r and every other control character
// as \xNN; the rest as it is.
std::string shownName(std::string_view name);

// Fails with kBadUsage when an output of options would replace a program,
// its twin or its verdict, by any path to it.
std::optional<tools::Failure> checkOutputs(
    const Options& options, const std::vector<Program>& programs);

}  // namespace compare
