// What the verdict sorts, decided before and between its sorts without
// running any: the families and the inputs in their order, the arrays of
// the exhaustive families and of the certification set, the sizes of each
// input, and whether a size fits in what is left of the time limit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inputs.h"
#include "prediction.h"
#include "run.h"

namespace verdict {

// The inputs other than the sweep's own are checked up to this size: a
// quadratic sort is done with them in seconds.
inline constexpr int64_t kOtherInputsLargest = 16384;
// The probe for comparisons outside myCompare runs at these sizes, and at
// those drawn for the run that every input meets (probeSizes()).
inline constexpr std::array<int64_t, 2> kProbeSizes{64, 1024};

// One array to sort: its values, its name in the lines ("" for the sweep's
// own data), and whether the bound on its orderings applies.
struct Job {
  std::vector<int32_t> values;
  std::string name;
  bool orderingBound = false;
};

// The checks of a run, in the order they run: --case alone, or the
// exhaustive families, the certification set, the named inputs, the
// probe under the adversary and the random data.
struct Plan {
  bool oneCase = false;
  bool exhaustive = false;
  bool certification = false;
  std::vector<inputs::Pattern> inputs;  // the named ones but random
  bool probe = false;
  bool random = false;
};

// The checks that the settings ask for.
Plan planOf(const Settings& settings);

// Whether N is a power of two of the sweep (2 or more).
bool isPowerOfTwo(int64_t N);

// Whether the user asked for the size N with --sizes.
bool asked(const Settings& settings, int64_t N);

// The sizes of an input up to largest (and --max-n), ascending: every size
// from 0 to kEverySizeUpTo, with powers the powers of two, the other sizes
// and those drawn for the run up to largestOther, and the user's whatever
// the cap.
std::vector<int64_t> sizesOf(const Settings& settings, int64_t largest,
                             int64_t largestOther, bool powers);

// The sizes of the probe under the adversary, ascending: kProbeSizes and
// the sizes drawn below kOtherSizesOfInputsUpTo, so that a body cannot
// sort honestly at the probe's sizes alone.
std::vector<int64_t> probeSizes(const Settings& settings);

// The sizes of every named input but random.
std::vector<int64_t> inputSizes(const Settings& settings);

// The sizes of random data beside the sweep's own: the other sizes to
// kOtherSizesUpTo, the largest size the programs take (kLargestSize), and
// those the user asked for, none a power of two; under --max-n but for
// those asked for.
std::vector<int64_t> randomOtherSizes(const Settings& settings);

// The arrays of the exhaustive families and of the certification set, as
// jobs named by their identities.
std::vector<Job> exhaustiveJobs();
std::vector<Job> certificationJobs();

// The job of --case: a certification case or an array by its values.
Job oneCaseJob(const Settings& settings);

// Why a size is not run: the time limit has passed, or its predicted time
// (with the margin) is more than is left of the limit.
struct Skip {
  std::optional<Prediction> predicted;  // none: the limit has passed
  double left = 0;                      // seconds left of the limit
};

// Whether the size N fits in the limit of limit seconds after elapsed
// seconds, predicted from the earlier sizes and their seconds: none when
// it does, else why not.
std::optional<Skip> skipOf(int64_t N, double limit, double elapsed,
                           std::span<const double> sizes,
                           std::span<const double> seconds);

}  // namespace verdict
