#include "files/unique_path.h"

#include <fmt/format.h>

#include "core/paths.h"
#include "files/file_error_codes.h"
#include "files/path_parts.h"
#include "files/path_status.h"
#include "files/workspace_listing.h"

namespace tiru {

std::expected<std::string, std::string> first_free_path(std::string_view dir, std::string_view name,
                                                        FreeNameRule rule, const ClaimPath& claim) {
  // Joined as sent, a name such as "../x" or "/etc/x" would lead out of the folder.
  if (!is_plain_name(name)) return std::unexpected(std::string(error_code::kBadName));
  const NameParts parts = split_name(name);
  for (int n = 1; n <= rule.last; ++n) {
    const std::string candidate =
        n == 1 ? std::string(name) : fmt::format("{}{}{}{}", parts.stem, rule.separator, n, parts.extension);
    const std::string path = join_path(dir, candidate);
    auto taken = claim(path);
    if (!taken) return std::unexpected(std::move(taken.error()));
    if (*taken) return path;
  }
  return std::unexpected(std::string(error_code::kNoFreeName));
}

std::expected<std::string, std::string> unique_path_in(std::string_view dir, std::string_view name) {
  // A dangling link is no free name: a write to it would create its target, wherever that is.
  return first_free_path(dir, name, kSpacedNumbers,
                         [](const std::string& path) -> std::expected<bool, std::string> { return !entry_exists(path); });
}

std::expected<std::string, std::string> unique_path_in_dir(const std::string& dir, const std::string& name) {
  if (auto ok = check_path(dir); !ok) return std::unexpected(ok.error());
  if (auto ok = check_path(name); !ok) return std::unexpected(ok.error());
  if (!is_directory(dir)) return std::unexpected(std::string(error_code::kNotADir));
  return unique_path_in(dir, name);
}

}  // namespace tiru
