#pragma once
// A verified package (a ZIP of one version folder) becomes `versions/<version>` of the bundle, and
// `current` then points at it. Until the link is swapped the running version is untouched.
#include <cstdint>
#include <expected>
#include <string>

namespace tiru::updater {

inline constexpr std::uint64_t kUnpackedLimit = 1ull << 30;

// Unpacks into `versions/<version>.partial` (plain files and folders only, safe relative names, no set-id
// bits, at most `limit` bytes, `bundle.json` naming `version`), flushes it and renames it into place.
// Anything refused leaves no partial folder behind. Texts of a bad package name the archive.
std::expected<void, std::string> unpack_version(const std::string& package, const std::string& bundle_root,
                                                const std::string& version, std::uint64_t limit = kUnpackedLimit);

// Renames a new `current` link, to `versions/<version>`, over the old one.
std::expected<void, std::string> switch_current(const std::string& bundle_root, const std::string& version);

// The version `current` points at; empty when it cannot be read.
std::string current_version(const std::string& bundle_root);

// Removes every other entry of `versions/` once the current version runs.
void remove_other_versions(const std::string& bundle_root);

}  // namespace tiru::updater
