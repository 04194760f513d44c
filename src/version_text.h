// The --version text of every sortbench program, by which a tool knows a
// sortbench program, its sort body, and whether it is a timing twin. The
// harness and the twins write it; sortbench-compare reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// --version: "<program> <version>", then "sort body: <body>", where a
// timing twin adds the twin note to its body's name.
inline constexpr std::string_view kSortBodyLabel = "sort body: ";
inline constexpr std::string_view kTwinNote = " (uncounted timing twin)";

// The whole --version text of a program, ended by a line feed.
std::string versionText(std::string_view program, std::string_view version,
                        std::string_view body, bool timingTwin);

// The sort body that a program's --version text names, and whether the
// program is a timing twin; none when the text is not a sortbench
// program's.
struct SortBody {
  std::string body;
  bool timingTwin = false;
};
std::optional<SortBody> readSortBody(std::string_view versionText);

}  // namespace protocol
