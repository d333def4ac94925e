#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiru {

// The local files that the asset scheme and the media server may serve: glob patterns
// over absolute paths ("**" crosses folders, "*" and "?" do not), "$HOME" expanded.
class AssetScope {
 public:
  AssetScope(const std::vector<std::string>& patterns, std::string_view home);

  // The normalised path when it is absolute and inside the scope; none otherwise.
  // "." and ".." segments are resolved before matching so that they cannot climb out.
  std::optional<std::string> admit(std::string_view path) const;

 private:
  std::vector<std::string> patterns_;
};

// The local path carried by an asset URL's path: "/" followed by the percent-encoded
// absolute path (separators may stay literal after the encoded leading one).
std::string asset_path_from_url_path(std::string_view url_path);

}  // namespace tiru
