#pragma once

namespace tiru {

// Handles of the native menu's own items, kept once the menu is built.
struct AppMenuItems {};

}  // namespace tiru
