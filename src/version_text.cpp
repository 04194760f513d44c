#include "version_text.h"

namespace protocol {

std::string versionText(std::string_view program, std::string_view version,
                        std::string_view body, bool timingTwin) {
  return std::string(program) + " " + std::string(version) + "\n" +
         std::string(kSortBodyLabel) + std::string(body) +
         (timingTwin ? std::string(kTwinNote) : "") + "\n";
}

std::optional<SortBody> readSortBody(std::string_view text) {
  // The body's line is the last: the program's name before it may hold a
  // line feed of its own.
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  const size_t lastStart = text.rfind('\n');
  if (lastStart == std::string_view::npos) return std::nullopt;
  std::string_view second = text.substr(lastStart + 1);
  if (!second.starts_with(kSortBodyLabel)) return std::nullopt;
  second.remove_prefix(kSortBodyLabel.size());
  SortBody body;
  body.timingTwin = second.ends_with(kTwinNote);
  if (body.timingTwin) second.remove_suffix(kTwinNote.size());
  if (second.empty()) return std::nullopt;
  body.body = second;
  return body;
}

}  // namespace protocol
