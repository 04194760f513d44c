/*
 * Writes the verdict's lines and keeps the tally of broken rules that shortens them. note() files
 * each break under its rule and then under the input's group; repeated() and summary() read that
 * tally, so they tell only of what was noted before. Both note() and repeated() pass the input
 * through inputGroup(), which is what makes their groups match.
 */
#include "lines.h"

#include <algorithm>
#include <cstdio>

#include "run_data.h"
#include "tool.h"

namespace verdict {

void say(const std::string& line) {
  program::put(stdout, line);
  program::endLine(stdout);
  tools::flushStandardOutput();
}

std::string where(int64_t N, std::string_view input) {
  return "N = " + std::to_string(N) +
         (input.empty() ? "" : " (" + std::string(input) + ")");
}

// The prefix must be the whole name or be followed by a space, so "values 3, 2, 1" becomes
// "exhaustive" while a longer word is left as it is. The view returned may point into input and
// must not outlive it.
std::string_view inputGroup(std::string_view input) {
  for (const std::string_view group : {"certification", "values"}) {
    if (input.starts_with(group) &&
        (input.size() == group.size() || input[group.size()] == ' ')) {
      return group == "values" ? "exhaustive" : group;
    }
  }
  return input;
}

bool BrokenRules::note(protocol::Rule rule, int64_t N, std::string_view input) {
  auto broken = std::find_if(rules_.begin(), rules_.end(),
                             [&](const Broken& b) { return b.rule == rule; });
  if (broken == rules_.end()) {
    rules_.push_back({rule, {}});
    // push_back() may move the vector's elements, so the iterator is taken anew; the same holds
    // for the places below.
    broken = rules_.end() - 1;
  }
  const std::string_view group = inputGroup(input);
  auto place = std::find_if(broken->places.begin(), broken->places.end(),
                            [&](const Place& p) { return p.group == group; });
  if (place == broken->places.end()) {
    // Starts at count 0, because the increment below counts this break too. first and firstOwnN
    // keep this input, while firstN may still fall.
    broken->places.push_back(
        {std::string(group), std::string(input), N, 0, N, N});
    place = broken->places.end() - 1;
  }
  ++place->count;
  place->firstN = std::min(place->firstN, N);
  place->lastN = std::max(place->lastN, N);
  return place->count > 1;
}

bool BrokenRules::has(protocol::Rule rule) const {
  return std::any_of(rules_.begin(), rules_.end(),
                     [&](const Broken& b) { return b.rule == rule; });
}

std::vector<std::string> BrokenRules::repeated(std::string_view input) const {
  std::vector<std::string> lines;
  const std::string_view group = inputGroup(input);
  for (const Broken& broken : rules_) {
    for (const Place& place : broken.places) {
      // A rule noted once in this group is left out, since there is nothing to sum up.
      if (place.group == group && place.count > 1) {
        lines.push_back(protocol::repeatedLine(group, broken.rule, place.count,
                                               place.firstN, place.lastN));
      }
    }
  }
  return lines;
}

std::string BrokenRules::summary() const {
  std::string text;
  // A copy, so that putting order and values first leaves the order in rules_ as it was.
  std::vector<Broken> rules = rules_;
  std::stable_partition(rules.begin(), rules.end(), [](const Broken& b) {
    return b.rule == protocol::Rule::kOrder ||
           b.rule == protocol::Rule::kValues;
  });
  for (const Broken& broken : rules) {
    // The sweep's own data and the random data at the other sizes are one
    // input to the reader: "random".
    std::vector<Place> places;
    for (Place place : broken.places) {
      if (place.group.empty()) place.group = tools::kSweepInput;
      const auto same =
          std::find_if(places.begin(), places.end(),
                       [&](const Place& p) { return p.group == place.group; });
      if (same == places.end()) {
        places.push_back(place);
        continue;
      }
      // If the unnamed data broke the rule at 3 sizes, N = 2 … 8, and the random data at 2, N = 5
      // … 100, they become 5 sizes, N = 2 … 100.
      same->count += place.count;
      same->firstN = std::min(same->firstN, place.firstN);
      same->lastN = std::max(same->lastN, place.lastN);
    }
    // note() adds a place with every rule it adds, so places is not empty here.
    const Place& first = places.front();
    std::string part(protocol::ruleWords(broken.rule));
    const std::string named =
        first.first.empty() ? "" : " (" + first.first + ")";
    if (first.count == 1) {
      part += " at N = " + std::to_string(first.firstN) + named;
    } else if (first.group == "certification" || first.group == "exhaustive") {
      // The array named with its own N, not the smallest of its family.
      part += " at N = " + std::to_string(first.firstOwnN) + named +
              " and in " + std::to_string(first.count - 1) + " more " +
              (first.group == "certification" ? "certification cases"
                                              : "exhaustive arrays");
    } else {
      part += " at " + std::to_string(first.count) +
              " sizes, N = " + std::to_string(first.firstN) + " … " +
              std::to_string(first.lastN) + " (" + first.group + ")";
    }
    const size_t more = places.size() - 1;
    if (more > 0) {
      part += " and on " + std::to_string(more) +
              (more == 1 ? " more input" : " more inputs");
    }
    text += (text.empty() ? "" : "; ") + part;
  }
  return text;
}

}  // namespace verdict
