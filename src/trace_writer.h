// sortbench --trace N [--input NAME]: the trace of one sort (trace.h) as a
// JSON document on standard output. The counted program hands the request
// to its verdict, whose runner sorts and records in its sandbox; the
// verdict writes the document. Nothing here links the body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"
#include "trace.h"

namespace sortbench_trace {

// The size of --trace: a whole number from 1 to kMaxSize; none, with error
// set, for anything else.
std::optional<int32_t> parseSize(std::string_view text, std::string& error);

// The input that the program sorts at size N on the input pattern: for
// random at a size of the sweep (2, 4, ...) the sweep's own data there, at
// any other size the data of --sizes N (the first N draws of rand()).
// Not for the adversary's input, which only a run of the body finds.
std::vector<int32_t> inputOf(inputs::Pattern pattern, int32_t N);

// The JSON document of one sort: the program's name, the input's name, N,
// the initial values and the operations, one a line.
std::string document(std::string_view program, std::string_view input,
                     const std::vector<int32_t>& initial,
                     const std::vector<Operation>& operations);

// Writes the trace of the input of size N: runs this program's verdict
// (beside it, or where it is installed) with --trace N --input NAME in
// place of this program, under this program's name. Returns only where
// it cannot, with the exit status 1 and the reason said.
int writeTrace(inputs::Pattern pattern, int32_t N);

}  // namespace sortbench_trace
