#pragma once
// The program's own menu items on top of the framework's standard menu, and their relabelling.
#include <string_view>

#include "app/windows/app_menu_items.h"
#include "app/windows/menu_model.h"
#include "app/windows/menu_labels.h"

namespace tiru {

// The id of the item that replaces the system's Quit item and starts the quit handshake.
inline constexpr std::string_view kQuitItem = "quit_app";

// Adds the file, update, view and quit items to `standard`.
AppMenuItems build_menu(Menu standard);

// Sets the texts of the eight items and of the submenus build_menu made, then redraws.
void set_menu_labels(AppMenuItems& items, const MenuLabels& labels);

}  // namespace tiru
