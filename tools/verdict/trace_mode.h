// The verdict's trace mode (--trace N, which sortbench-<name> --trace hands
// over): one sort of one input, made by the body in its sandboxed runner,
// every call of its primitives sent back and written here as the trace's
// JSON document (trace_writer.h). Only this side writes the document.
#pragma once

#include <cstdint>

#include "inputs.h"
#include "run.h"

namespace verdict {

// Traces the sort of the input pattern at size N (1 to
// sortbench_trace::kMaxSize) under the settings' runner, sandbox and time
// limit, and writes its document to standard output; the adversary's
// input is the one it builds from the identities 0..N-1, as the counted
// program's --input adversary has it. Returns the exit status: 0, or 1
// when the body's process ended before the trace came back (said) or
// standard output could not be written.
int traceOne(const Settings& settings, inputs::Pattern pattern, int32_t N);

}  // namespace verdict
