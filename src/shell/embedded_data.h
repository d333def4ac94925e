#pragma once
// What the build step compiles into the program (see config/app_context_generator.cpp).
#include <cstddef>
#include <span>
#include <string_view>

#include "app/bridge/asset_index.h"

namespace tiru {

// The application configuration as written in config/.
std::string_view embedded_config_json();
// The built web interface's files, sorted by path.
std::span<const AssetEntry> embedded_asset_index();
// The compressed resource bundle holding those files' bytes.
std::span<const std::byte> embedded_asset_bundle();

}  // namespace tiru
