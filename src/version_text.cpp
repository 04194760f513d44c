#include "version_text.h"

namespace protocol {

std::string versionText(std::string_view program, std::string_view version,
                        std::string_view body, bool timingTwin) {
  return std::string(program) + " " + std::string(version) + "\n" +
         std::string(kSortBodyLabel) + std::string(body) +
         (timingTwin ? std::string(kTwinNote) : "") + "\n";
}

std::optional<SortBody> readSortBody(std::string_view text) {
  const size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos) return std::nullopt;
  std::string_view second = text.substr(firstEnd + 1);
  second = second.substr(0, second.find('\n'));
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
