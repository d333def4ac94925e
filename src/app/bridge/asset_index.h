#pragma once
#include <span>
#include <string_view>

namespace tiru {

// Where the embedded interface's files live inside the program's resource bundle.
inline constexpr std::string_view kEmbeddedAssetPrefix = "/com/quob/harnicvelt/web";

// One file of the built web interface embedded in the program.
struct AssetEntry {
  std::string_view path;  // from the interface's root, beginning with "/"
  std::string_view mime;
};

// The entry for a request path of the page's origin ("/" is the entry page); none for
// unknown paths. `index` is sorted by path.
const AssetEntry* find_asset(std::span<const AssetEntry> index, std::string_view request_path);

}  // namespace tiru
