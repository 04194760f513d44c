/*
 * Condenses the sorts of a run into a few lines of text on stability, extra memory, being in
 * place, adaptivity and the worst input. noteSort() is called for each finished sort and gathers
 * witnesses and measurements in a Datasheet; datasheetFields() then puts each input's sizes in
 * ascending order and derives every field from them. Inputs are compared only at a size they have
 * all reached, and a growth class comes from a least-squares fit over the sizes. Where the
 * measurements do not settle a question, the field says that it is not known or not fitted.
 */
#include "datasheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "growth_fit.h"
#include "render.h"
#include "run_data.h"

namespace verdict {

namespace {

// Arrays up to this size are shown by their values in a witness, and
// sorted again by them with --case.
constexpr size_t kShownValues = 16;
// The memory classes are fitted from this size up: below it a sort's
// fixed frames and small-array paths outweigh its growth.
constexpr int64_t kMemoryFittedFrom = 64;
// The presorted inputs whose work is set against random data's, in the
// order the datasheet names them.
constexpr std::array<std::string_view, 5> kAdaptiveInputs{
    "sorted", "reversed", "mostly_sorted", "few_unique", "adversary"};

// The separator is the one parseValues() reads, since stableValue() puts this text into a --case
// command as well as between brackets.
std::string valuesText(const std::vector<int32_t>& values) {
  std::string text;
  for (const int32_t v : values) {
    if (!text.empty()) text += ", ";
    text += std::to_string(v);
  }
  return text;
}

// "2^20" for a power of two from 2 up, the number otherwise.
std::string sizeText(int64_t N) {
  // A power of two has a single bit set, so N & (N - 1) is 0: 1048576 becomes "2^20", while 1000
  // stays as it is. 1 is left out and shows as "1".
  if (N >= 2 && (N & (N - 1)) == 0) {
    int power = 0;
    while ((int64_t{1} << power) < N) ++power;
    return "2^" + std::to_string(power);
  }
  return std::to_string(N);
}

// Expects a measured amount; memoryText() has already passed over the negative ones. 1023 gives
// "1023 B" and 1536 gives "1.5 KiB".
std::string bytesText(int64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
  } else if (bytes < int64_t{1} << 20) {
    std::snprintf(text, sizeof text, "%.1f KiB",
                  static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB",
                  static_cast<double>(bytes) / (1024 * 1024));
  }
  return text;
}

// Two decimals below 10, where they tell ratios apart, none from there up: 0.254 gives "0.25×" and
// 37.4 gives "37×".
std::string ratioText(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, ratio < 10 ? "%.2f×" : "%.0f×", ratio);
  return text;
}

// The sizes of an input, ascending, each once (the last sort of a size
// counts).
std::vector<SheetSize> ascending(std::vector<SheetSize> sizes) {
  // The sort must be stable: equal sizes then stay in the order they were noted, and the loop
  // below, which overwrites an entry of the same size, ends with the latest one.
  std::stable_sort(
      sizes.begin(), sizes.end(),
      [](const SheetSize& a, const SheetSize& b) { return a.N < b.N; });
  std::vector<SheetSize> once;
  for (const SheetSize& size : sizes) {
    if (!once.empty() && once.back().N == size.N) {
      once.back() = size;
    } else {
      once.push_back(size);
    }
  }
  return once;
}

// Returns a pointer into sizes, valid while that vector is unchanged, or null when N was not
// sorted.
const SheetSize* atSize(const std::vector<SheetSize>& sizes, int64_t N) {
  for (const SheetSize& size : sizes) {
    if (size.N == N) return &size;
  }
  return nullptr;
}

// The largest size that every one of sizes reached; 0 when there is none.
int64_t largestCommon(const std::vector<const std::vector<SheetSize>*>& all) {
  if (all.empty()) return 0;
  // A common size has to be in the first list, so only that one is walked. It runs from the back,
  // which gives the largest only if the list is ascending.
  for (auto size = all.front()->rbegin(); size != all.front()->rend(); ++size) {
    const bool everywhere = std::all_of(
        all.begin(), all.end(),
        [&](const auto* sizes) { return atSize(*sizes, size->N) != nullptr; });
    if (everywhere) return size->N;
  }
  return 0;
}

// A negative result means that the amount was not measured; 0 is a real measurement.
int64_t bytesOf(const SheetSize& size, bool stack) {
  return stack ? size.stackBytes : size.heapBytes;
}

// "heap ~ N (4.0 MiB at N = 2^20)" or "stack not measured (...)".
std::string memoryText(const std::vector<SheetSize>& sizes, bool stack) {
  const std::string what = stack ? "stack " : "heap ";
  // Searches from the back, so the bytes shown are those of the largest size that was measured,
  // which need not be the largest one sorted.
  const auto measured = std::find_if(
      sizes.rbegin(), sizes.rend(),
      [&](const SheetSize& size) { return bytesOf(size, stack) >= 0; });
  if (measured == sizes.rend()) {
#ifdef __SANITIZE_ADDRESS__
    if (stack) {
      return what +
             "not measured (an AddressSanitizer build, whose frames are "
             "its own)";
    }
#endif
    return what + "not measured";
  }
  const std::optional<std::string> growth = memoryClass(sizes, stack);
  const int64_t bytes = bytesOf(*measured, stack);
  if (growth && *growth == "none") return what + "none";
  // The figure is shown even without a fit, for example when fewer than three measured sizes reach
  // kMemoryFittedFrom.
  return what + (growth ? *growth : std::string("not fitted")) + " (" +
         bytesText(bytes) + " at N = " + sizeText(measured->N) + ")";
}

// Whether the heap or the stack grows at most as log N: a sort that keeps
// a table of log N values (a Shell sort's gaps) sorts in place as surely as
// one that recurses log N deep.
bool smallMemory(const std::vector<SheetSize>& sizes, bool stack) {
  const std::optional<std::string> growth = memoryClass(sizes, stack);
  // No class is not the same as a large one: callers check that a class exists before they read
  // false as fast growth. The names compared below must match those memoryClass() returns.
  if (!growth) return false;
  return *growth == "none" || *growth == "constant" || *growth == "~ log N";
}

// The order of the tests is the order of the evidence. One swapped pair disproves stability
// whatever else was seen, so it comes first. A value lost from sight or too many places to follow
// comes before the count of kept arrays, since a swap could have gone unnoticed there. The final
// "yes" rests on the arrays sorted and says how many they were.
std::string stableValue(const Datasheet& sheet, const SheetContext& context) {
  if (sheet.swapped) {
    const Witness& w = *sheet.swapped;
    const auto N = static_cast<int64_t>(w.values.size());
    std::string text = "no (N = " + std::to_string(N) + ": ";
    std::string command;
    // A short witness is given by its values and can be sorted again alone; a longer one is named
    // by input, size and seed, from which reproduce() makes the command.
    if (w.values.size() <= kShownValues) {
      text += "[" + valuesText(w.values) + "]";
      command = context.invocation + " --case \"values " +
                valuesText(w.values) + "\"";
    } else {
      text += w.name.empty() ? std::string(tools::kSweepInput) : w.name;
      command = reproduce(context.invocation, w.name, N, context.seed);
    }
    return text + " → positions " + std::to_string(w.first) + " and " +
           std::to_string(w.second) + " swapped; " + command + ")";
  }
  if (context.reference) {
    return "not known (a reference sort: its moves are not counted, so no "
           "value's path can be followed)";
  }
  if (sheet.lost) {
    const Witness& w = *sheet.lost;
    const std::string where =
        w.values.size() <= kShownValues
            ? "[" + valuesText(w.values) + "]"
            : (w.name.empty() ? std::string(tools::kSweepInput) : w.name);
    return "not known (at N = " + std::to_string(w.values.size()) + ", " +
           where +
           ", a value reached the array through a place that no counted "
           "move wrote: a buffer filled by plain writes)";
  }
  if (sheet.full) {
    return "not known (a sort used more places outside the array than are "
           "followed)";
  }
  if (sheet.keptArrays == 0) {
    return "not known (no array with equal values was sorted)";
  }
  return "yes (equal values kept their order in " +
         std::to_string(sheet.keptArrays) + " arrays)";
}

// The input whose memory is largest at the largest size every input
// reached, stack and heap together; random when none is larger.
std::string largestMemoryInput(
    const std::map<std::string, std::vector<SheetSize>>& inputs) {
  std::vector<const std::vector<SheetSize>*> all;
  for (const auto& [name, sizes] : inputs) all.push_back(&sizes);
  const int64_t N = largestCommon(all);
  // Starting from the sweep's input and from -1 lets even an input with 0 bytes be chosen, and
  // leaves a valid name when there is nothing to compare.
  std::string largest(tools::kSweepInput);
  int64_t most = -1;
  for (const auto& [name, sizes] : inputs) {
    const SheetSize* size = atSize(sizes, N);
    if (size == nullptr) continue;
    // An unmeasured part counts as 0, so that its negative mark does not take bytes off the other
    // part.
    const int64_t bytes = std::max<int64_t>(size->heapBytes, 0) +
                          std::max<int64_t>(size->stackBytes, 0);
    // On a tie the sweep's input wins wherever it comes in the map's order; between two others the
    // first by name stays.
    if (bytes > most || (bytes == most && name == tools::kSweepInput)) {
      most = bytes;
      largest = name;
    }
  }
  return largest;
}

}  // namespace

// Every sort counts towards stability, but only named inputs and the sweep also enter the size
// tables. The order is therefore handled before the early return.
void noteSort(Datasheet& sheet, const Job& job, const Sorted& sorted) {
  const Traits& traits = sorted.traits;
  switch (traits.order) {
    case Order::kKept:
      ++sheet.keptArrays;
      break;
    case Order::kSwapped:
      // Keeps the smallest array that shows a swap, and the earliest among equals, as the easiest
      // to follow by hand. A lost value below keeps just the first witness.
      if (!sheet.swapped || job.values.size() < sheet.swapped->values.size()) {
        sheet.swapped =
            Witness{job.values, job.name, traits.first, traits.second};
      }
      break;
    case Order::kLost:
      if (!sheet.lost) sheet.lost = Witness{job.values, job.name, -1, -1};
      break;
    case Order::kFull:
      sheet.full = true;
      break;
    case Order::kNotFollowed:
      break;
  }
  // These arrays are not one input sorted at growing sizes, so they would distort the fits and the
  // common sizes.
  if (job.name.starts_with("values") || job.name.starts_with("certification")) {
    return;
  }
  const std::string name =
      job.name.empty() ? std::string(tools::kSweepInput) : job.name;
  sheet.inputs[name].push_back(SheetSize{
      static_cast<int64_t>(job.values.size()), sorted.compares,
      sorted.swaps + sorted.copies, traits.heapBytes, traits.stackBytes});
}

// Fits four growth shapes to the measured bytes and returns the name of the closest, "none" when
// all bytes are 0, or no value when fewer than three sizes qualify.
std::optional<std::string> memoryClass(const std::vector<SheetSize>& sizes,
                                       bool stack) {
  std::vector<double> n;
  std::vector<double> y;
  for (const SheetSize& size : sizes) {
    if (size.N < kMemoryFittedFrom || bytesOf(size, stack) < 0) continue;
    n.push_back(static_cast<double>(size.N));
    y.push_back(static_cast<double>(bytesOf(size, stack)));
  }
  if (n.size() < 3) return std::nullopt;
  double mean = 0;
  for (const double v : y) mean += v / static_cast<double>(y.size());
  // The amounts kept are not negative, so a mean of 0 means that each is 0. Leaving here also
  // keeps the error below from being divided by 0.
  if (mean == 0) return "none";
  // The least-squares coefficient of each candidate g is
  // sum(y g) / sum(g^2); the error is the RMS of the residuals over the
  // mean of y, and the least error wins.
  const std::array<std::pair<const char*, double (*)(double)>, 4> classes{{
      {"constant", [](double) { return 1.0; }},
      {"~ log N", [](double N) { return std::log2(N); }},
      {"~ N", [](double N) { return N; }},
      {"~ N log N", [](double N) { return N * std::log2(N); }},
  }};
  const char* best = classes[0].first;
  double bestError = INFINITY;
  for (const auto& [name, g] : classes) {
    double yg = 0;
    double gg = 0;
    for (size_t k = 0; k < n.size(); ++k) {
      yg += y[k] * g(n[k]);
      gg += g(n[k]) * g(n[k]);
    }
    // gg cannot be 0, since N is at least kMemoryFittedFrom and each candidate is then at least 1.
    const double c = yg / gg;
    double squares = 0;
    for (size_t k = 0; k < n.size(); ++k) {
      const double residual = y[k] - c * g(n[k]);
      squares += residual * residual;
    }
    // For 256, 512 and 1024 bytes at N = 64, 128 and 256, "~ N" fits with c = 4 and error 0, while
    // "constant" gets c = 597.3 and an error of about 0.53. Dividing by the mean makes the error a
    // share of the typical amount.
    const double error =
        std::sqrt(squares / static_cast<double>(n.size())) / mean;
    // Strictly less, so that a tie goes to the earlier candidate, the one that grows more slowly.
    if (error < bestError) {
      bestError = error;
      best = name;
    }
  }
  return std::string(best);
}

// Builds the fields in the order they are shown. The local map is filled first and not changed
// afterwards, because the references and pointers taken below point into it.
std::vector<protocol::DatasheetField> datasheetFields(
    const Datasheet& sheet, const SheetContext& context) {
  std::map<std::string, std::vector<SheetSize>> inputs;
  for (const auto& [name, sizes] : sheet.inputs) {
    // memoryText() and largestCommon() search from the back and rely on this order.
    inputs[name] = ascending(sizes);
  }
  const std::string random(tools::kSweepInput);
  const std::vector<SheetSize> none;
  const std::vector<SheetSize>& randomSizes =
      inputs.contains(random) ? inputs.at(random) : none;
  std::vector<protocol::DatasheetField> fields;
  fields.push_back({"stable", stableValue(sheet, context)});

  // Extra memory, on random and on the input where it is largest.
  const auto memory = [&](const std::string& name) {
    const std::vector<SheetSize>& sizes =
        inputs.contains(name) ? inputs.at(name) : none;
    return memoryText(sizes, false) + "; " + memoryText(sizes, true) + " on " +
           name;
  };
  fields.push_back({"extra memory", memory(random)});
  const std::string largest = largestMemoryInput(inputs);
  fields.push_back({"extra memory at most", memory(largest)});
  std::string inPlace;
  const std::vector<SheetSize>& largestSizes =
      inputs.contains(largest) ? inputs.at(largest) : none;
  const auto known = [](const std::vector<SheetSize>& sizes, bool stack) {
    return memoryClass(sizes, stack).has_value();
  };
  // A "no" needs a fitted class that is too large, not just a missing one. The heap is judged only
  // when it is known on both inputs, then the stack on each input by itself; "yes" is left for
  // when all four classes are known and small.
  if (known(randomSizes, false) && known(largestSizes, false) &&
      (!smallMemory(randomSizes, false) || !smallMemory(largestSizes, false))) {
    inPlace = "no (its heap grows faster than log N)";
  } else if (known(randomSizes, true) && !smallMemory(randomSizes, true)) {
    inPlace = "no (its stack grows faster than log N on random)";
  } else if (known(largestSizes, true) && !smallMemory(largestSizes, true)) {
    inPlace = "no (its stack grows faster than log N on " + largest + ")";
  } else if (!known(randomSizes, false) || !known(largestSizes, false) ||
             !known(randomSizes, true) || !known(largestSizes, true)) {
    inPlace = "not known (its heap and stack were not both measured)";
  } else {
    inPlace = "yes";
  }
  fields.push_back({"in place", inPlace});

  // Adaptivity: the work on the presorted inputs against random data's,
  // at the largest size that all of them reached.
  std::vector<const std::vector<SheetSize>*> adaptive{&randomSizes};
  std::vector<std::string_view> named;
  for (const std::string_view name : kAdaptiveInputs) {
    if (inputs.contains(std::string(name))) {
      adaptive.push_back(&inputs.at(std::string(name)));
      named.push_back(name);
    }
  }
  const int64_t common = named.empty() ? 0 : largestCommon(adaptive);
  const SheetSize* randomAt = atSize(randomSizes, common);
  if (randomAt == nullptr) {
    fields.push_back({"adaptive",
                      "not known (random and the presorted inputs were not "
                      "sorted at one size)"});
  } else {
    // Callers make sure that the base is above 0. With 4000 compares on random and 1000 on sorted,
    // the text is "sorted 0.25×". at is not null, because common is a size of every input in
    // named.
    const auto ratios = [&](bool compares) {
      std::string text;
      const double base =
          static_cast<double>(compares ? randomAt->compares : randomAt->moves);
      for (const std::string_view name : named) {
        const SheetSize* at = atSize(inputs.at(std::string(name)), common);
        if (!text.empty()) text += ", ";
        text +=
            std::string(name) + " " +
            ratioText(static_cast<double>(compares ? at->compares : at->moves) /
                      base);
      }
      return text;
    };
    std::string text = randomAt->compares > 0
                           ? ratios(true) + " the compares of random"
                           : std::string("no compares counted on random");
    text += " at N = " + sizeText(common) + "; moves: ";
    if (context.reference) {
      text += "not counted (a reference sort)";
    } else if (randomAt->moves == 0) {
      text += "none on random";
    } else {
      text += ratios(false);
    }
    fields.push_back({"adaptive", text});
  }

  // The worst input: the most work at the largest size every input
  // reached, and the growth of that work over its sizes.
  std::vector<const std::vector<SheetSize>*> all;
  for (const auto& [name, sizes] : inputs) all.push_back(&sizes);
  // May differ from the size used for adaptivity, since here every input has to have reached it,
  // not just random and the presorted ones.
  const int64_t N = largestCommon(all);
  // A sort that does not work by comparing is ranked by its moves, as its compares would say
  // little about its work.
  const bool byMoves = context.nonComparison;
  const auto work = [&](const SheetSize& size) {
    return byMoves ? size.moves : size.compares;
  };
  std::string worst;
  int64_t most = -1;
  for (const auto& [name, sizes] : inputs) {
    const SheetSize* at = atSize(sizes, N);
    // Starting from -1 lets an input with no work at all be chosen; on a tie the first by name
    // stays.
    if (at != nullptr && work(*at) > most) {
      most = work(*at);
      worst = name;
    }
  }
  if (worst.empty() || randomAt == nullptr || N == 0) {
    fields.push_back({"worst input found", "not known (too few sizes)"});
  } else {
    std::vector<double> n;
    std::vector<double> y;
    for (const SheetSize& size : inputs.at(worst)) {
      // Sizes 0 and 1 leave nothing to sort, and a point without work shows no growth, so neither
      // goes into the fit.
      if (size.N < 2 || work(size) <= 0) continue;
      n.push_back(static_cast<double>(size.N));
      y.push_back(static_cast<double>(work(size)));
    }
    const std::optional<tools::GrowthFit> fit = tools::fitSeries(n, y, 1);
    std::string text = worst + (byMoves ? ", moves " : ", compares ");
    text += fit ? "~ " + std::string(tools::growthName(fit->growth))
                : std::string("not fitted");
    const SheetSize* randomAtN = atSize(randomSizes, N);
    // The comparison is left out when random is itself the worst input, or did no work there,
    // which would make it a division by 0.
    if (randomAtN != nullptr && work(*randomAtN) > 0 && worst != random) {
      text += " (" +
              ratioText(static_cast<double>(most) /
                        static_cast<double>(work(*randomAtN))) +
              " random's at N = " + sizeText(N) + ")";
    }
    fields.push_back({"worst input found", text});
  }
  return fields;
}

}  // namespace verdict
