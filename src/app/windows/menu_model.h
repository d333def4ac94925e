#pragma once
// The native menu as plain data. The shell draws it with GTK and draws it again after a change.
#include <string>
#include <string_view>
#include <vector>

namespace tiru {

// Items whose work the framework does itself.
enum class PredefinedItem { about, quit, close_window, undo, redo, cut, copy, paste, select_all, fullscreen, minimize, maximize };

struct MenuEntry {
  enum class Kind { item, predefined, separator, submenu };
  Kind kind = Kind::item;
  std::string id;           // item: the id the "menu" event carries
  std::string text;         // item and predefined: the label; submenu: the title
  std::string accelerator;  // item: "CmdOrCtrl+Shift+S" and the like; empty for none
  PredefinedItem predefined = PredefinedItem::about;
  std::vector<MenuEntry> entries;  // submenu only

  static MenuEntry item(std::string id, std::string text, std::string accelerator = "");
  static MenuEntry builtin(PredefinedItem kind, std::string text);
  static MenuEntry separator();
  static MenuEntry submenu(std::string title, std::vector<MenuEntry> entries);

  bool is_submenu() const { return kind == Kind::submenu; }
};

// The menu bar: its top-level entries, in order.
struct Menu {
  std::vector<MenuEntry> entries;
};

// The item with this id anywhere in the menu; null when there is none.
MenuEntry* find_menu_item(Menu& menu, std::string_view id);

// The GTK form of an accelerator: "CmdOrCtrl+Shift+S" becomes "<Primary><Shift>s". Empty when the
// text names no key.
std::string gtk_accelerator(std::string_view accelerator);

}  // namespace tiru
