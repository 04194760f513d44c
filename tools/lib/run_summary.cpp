/*
 * Words a joined Run for the user: how far it got, judged by its number of passes against its
 * sizes, and which sizes failed a check. Both functions return an empty string when there is
 * nothing to tell.
 */
#include <string>

#include "run_data.h"
#include "sweep_format.h"

namespace tools {

std::string describeEnd(const Run& run) {
  const size_t passes = run.passes.size();
  const size_t all = run.sizes.empty() ? sweep::kPasses : run.sizes.size();
  // A run without passes has no last N to name, and back() needs at least one.
  if (passes == all || passes == 0) return "";
  return "run ended after N = " + std::to_string(run.passes.back().N) + " (" +
         std::to_string(passes) + " of " + std::to_string(all) + " sizes)";
}

std::string describeFailedChecks(const Run& run) {
  std::string unsorted;
  std::string corrupted;
  for (const Pass& pass : run.passes) {
    if (pass.unsorted) {
      unsorted += (unsorted.empty() ? "" : ", ") + std::to_string(pass.N);
    }
    if (pass.corrupted) {
      corrupted += (corrupted.empty() ? "" : ", ") + std::to_string(pass.N);
    }
  }
  // Both flags stay false when no report was joined, so such a run ends here too.
  if (unsorted.empty() && corrupted.empty()) return "";
  std::string text = "the sort failed its checks: ";
  if (!unsorted.empty()) text += "out of order at N = " + unsorted;
  if (!unsorted.empty() && !corrupted.empty()) text += "; ";
  if (!corrupted.empty()) text += "values changed at N = " + corrupted;
  return text;
}

}  // namespace tools
