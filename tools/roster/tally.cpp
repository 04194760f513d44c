/*
 * Gives each Outcome its fixed words for a table; a value outside the enum falls through to
 * "ended".
 */
#include "tally.h"

namespace roster {

std::string_view outcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDoesNotCompile:
      return "does not compile";
    case Outcome::kStopped:
      return "stopped";
    case Outcome::kFailed:
      return "FAILED";
    case Outcome::kEnded:
      return "ended";
    case Outcome::kPassed:
      return "passed";
  }
  return "ended";
}

}  // namespace roster
