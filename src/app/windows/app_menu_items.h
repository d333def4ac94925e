#pragma once
#include <cstddef>
#include <functional>
#include <optional>

#include "app/windows/menu_model.h"

namespace tiru {

// The installed menu and what relabelling may change in it: the program's own items (found by
// their ids) and the File and View submenus, but only those that build_menu made itself.
struct AppMenuItems {
  Menu menu;
  std::optional<std::size_t> file_submenu;  // top-level positions
  std::optional<std::size_t> view_submenu;
  // Draws the changed menu again; the shell sets it when it installs the menu.
  std::function<void(const Menu&)> redraw;
};

}  // namespace tiru
