/*
 * Builds the menu bar as one nested value, with the menus in the order they are written. Only the
 * application menu depends on the name passed in; the other titles and labels are fixed English
 * text.
 */
#include "app/windows/standard_menu.h"

namespace tiru {

Menu standard_menu(const std::string& app_name) {
  using enum PredefinedItem;
  auto builtin = MenuEntry::builtin;
  // For the name "Demo" the first menu is titled Demo and holds About Demo, a separator and Quit
  // Demo.
  return Menu{{
      MenuEntry::submenu(app_name, {builtin(about, "About " + app_name), MenuEntry::separator(),
                                    builtin(quit, "Quit " + app_name)}),
      MenuEntry::submenu("File", {builtin(close_window, "Close Window")}),
      MenuEntry::submenu("Edit", {builtin(undo, "Undo"), builtin(redo, "Redo"), MenuEntry::separator(),
                                  builtin(cut, "Cut"), builtin(copy, "Copy"), builtin(paste, "Paste"),
                                  builtin(select_all, "Select All")}),
      MenuEntry::submenu("View", {builtin(fullscreen, "Toggle Full Screen")}),
      MenuEntry::submenu("Window", {builtin(minimize, "Minimize"), builtin(maximize, "Maximize")}),
  }};
}

}  // namespace tiru
