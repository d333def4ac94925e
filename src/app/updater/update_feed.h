#pragma once
// What the update feed offers this program: its release form read, the package for this platform
// chosen, and anything that is not strictly newer dropped.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tiru::updater {

inline constexpr std::size_t kFeedLimit = 1 << 20;
// Looked for in this order: a package of the self-contained bundle first.
inline constexpr const char* kTargetKeys[] = {"linux-x86_64-bundle", "linux-x86_64"};

struct OfferedUpdate {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // base64 of minisign's signature file
  Json raw;               // the release as the feed wrote it
  std::optional<std::string> proxy;  // the proxy the check went through; the download takes the same road
};

enum class PackageSchemes { https_only, http_too };

// `status` and `body` are the feed's answer; nullopt when it offers nothing newer than `current_version`.
// Error texts name the response, the status or the format, so the page sorts them into its classes.
std::expected<std::optional<OfferedUpdate>, std::string> read_feed(int status, std::string_view body,
                                                                   const std::string& current_version,
                                                                   PackageSchemes schemes = PackageSchemes::https_only);

}  // namespace tiru::updater
