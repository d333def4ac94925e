#pragma once
// Versions as the feed and the configuration write them: MAJOR.MINOR.PATCH with an optional
// pre-release ("-rc.1") and build ("+abc", ignored when comparing).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiru::updater {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // empty for a release

  static std::optional<SemanticVersion> parse(std::string_view text);
  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }
};

}  // namespace tiru::updater
