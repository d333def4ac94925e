/*
 * Looks an embedded file up by binary search, which works only while the index is sorted by path.
 */
#include "app/bridge/asset_index.h"

#include <algorithm>

namespace tiru {

const AssetEntry* find_asset(std::span<const AssetEntry> index, std::string_view request_path) {
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  auto it = std::ranges::lower_bound(index, request_path, {}, &AssetEntry::path);
  // The search stops at the first path not less than the one asked for, so a missing file lands on
  // a neighbour or the end.
  return it != index.end() && it->path == request_path ? &*it : nullptr;
}

}  // namespace tiru
