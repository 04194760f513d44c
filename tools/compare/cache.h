// The runs of a comparison whose results follow from the programs' files
// and the arguments alone (the counted runs, the verdicts), kept between
// comparisons in a folder under a hash of what they ran, so that a second
// comparison of unchanged programs runs only the timing rounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace compare {

// What a kept run gave, as it ran: its outcome, and the data file it
// wrote when it wrote one.
struct KeptRun {
  tools::ProcessOutcome outcome;
  std::optional<std::string> dataFile;
};

// The folder of kept runs when none is asked for: $XDG_CACHE_HOME/sortbench,
// else $HOME/.cache/sortbench; "" when neither variable names a folder.
std::string defaultCacheFolder();

// The name under which a run is kept: a hash of kind, of the content of
// each file in order (and of every file under a folder runner/ beside the
// last, which it may run), of the arguments and of the environment the
// run reads. None when a file cannot be read: such a run is not kept.
std::optional<std::string> runKey(const std::string& kind,
                                  const std::vector<std::string>& files,
                                  const std::vector<std::string>& arguments);

// The run kept in folder under key; none when there is none, or the entry
// cannot be read whole (a corrupt entry is as good as none).
std::optional<KeptRun> readKeptRun(const std::string& folder,
                                   const std::string& key);

// Keeps run in folder under key, whole or not at all (a new file renamed
// onto the entry); a folder that cannot be written keeps nothing, and
// says nothing, as the comparison's results do not depend on it.
void keepRun(const std::string& folder, const std::string& key,
             const KeptRun& run);

// The text of an entry, and the run read back from one (none when it is
// not an entry of key, whole): the format of the folder's files.
std::string keptRunText(const std::string& key, const KeptRun& run);
std::optional<KeptRun> readKeptRunText(const std::string& key,
                                       const std::string& text);

}  // namespace compare
