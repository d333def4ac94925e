#include "app/windows/native_menu.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tiru {
namespace {

using Entries = std::vector<MenuEntry>;

// The ids of the items that set_menu_labels relabels, in its order.
constexpr std::array<std::string_view, 8> kRelabelledItems = {
    "new", "open", "save", "save_as", "close", "check_update", "toggle_edit", "toggle_source"};

std::vector<MenuEntry> file_items() {
  return {MenuEntry::item("new", "New", "CmdOrCtrl+N"), MenuEntry::item("open", "Open\u2026", "CmdOrCtrl+O"),
          MenuEntry::item("save", "Save"), MenuEntry::item("save_as", "Save As\u2026", "CmdOrCtrl+Shift+S"),
          MenuEntry::item("close", "Close File")};
}

std::vector<MenuEntry> view_items() {
  return {MenuEntry::item("toggle_edit", "预览 / 编辑", "CmdOrCtrl+E"), MenuEntry::item("toggle_source", "HTML 源码")};
}

// The first top-level submenu titled with one of the two names.
Entries::iterator find_submenu(Entries& top, std::string_view english, std::string_view chinese) {
  return std::ranges::find_if(
      top, [&](const MenuEntry& entry) { return entry.is_submenu() && (entry.text == english || entry.text == chinese); });
}

// Puts `items` at the top of the submenu with one of the names, followed by a separator. Without
// one, a new submenu with the items alone goes to `position`; its position is answered.
std::optional<std::size_t> add_to_submenu(Entries& top, std::string_view english, std::string_view chinese,
                                          Entries items, std::size_t position) {
  auto found = find_submenu(top, english, chinese);
  if (found != top.end()) {
    items.push_back(MenuEntry::separator());
    found->entries.insert(found->entries.begin(), items.begin(), items.end());
    return std::nullopt;
  }
  position = std::min(position, top.size());
  top.insert(top.begin() + static_cast<std::ptrdiff_t>(position),
             MenuEntry::submenu(std::string(chinese), std::move(items)));
  return position;
}

bool is_system_quit(const MenuEntry& entry) {
  return entry.kind == MenuEntry::Kind::predefined &&
         (std::string_view(entry.text).starts_with("Quit") || std::string_view(entry.text).starts_with("退出"));
}

void add_update_item(Entries& top) {
  if (top.empty() || !top.front().is_submenu()) return;
  Entries& app_menu = top.front().entries;
  MenuEntry update = MenuEntry::item("check_update", "检查更新 (Check for Updates)");
  // Right after the application menu's first item; a menu without one only gets the item appended.
  if (app_menu.empty()) {
    app_menu.push_back(std::move(update));
    return;
  }
  app_menu.insert(app_menu.begin() + 1, {MenuEntry::separator(), std::move(update)});
}

void replace_quit_item(Entries& top) {
  if (top.empty() || !top.front().is_submenu()) return;
  Entries& app_menu = top.front().entries;
  auto quit = std::ranges::find_if(app_menu, is_system_quit);
  if (quit == app_menu.end()) return;
  *quit = MenuEntry::item(std::string(kQuitItem), quit->text, "CmdOrCtrl+Q");
}

}  // namespace

AppMenuItems build_menu(Menu standard) {
  AppMenuItems items;
  items.menu = std::move(standard);
  Entries& top = items.menu.entries;
  items.file_submenu = add_to_submenu(top, "File", "文件", file_items(), 1);
  add_update_item(top);
  replace_quit_item(top);
  items.view_submenu = add_to_submenu(top, "View", "视图", view_items(), 2);
  return items;
}

void set_menu_labels(AppMenuItems& items, const MenuLabels& labels) {
  const std::string* texts[] = {&labels.newDoc,      &labels.open,       &labels.save,       &labels.saveAs,
                                &labels.closeFile,   &labels.checkUpdate, &labels.toggleEdit, &labels.toggleSource};
  for (std::size_t i = 0; i < kRelabelledItems.size(); ++i)
    if (auto* item = find_menu_item(items.menu, kRelabelledItems[i])) item->text = *texts[i];
  // Only the submenus build_menu made; the framework's own keep their titles.
  Entries& top = items.menu.entries;
  if (items.file_submenu && *items.file_submenu < top.size()) top[*items.file_submenu].text = labels.file;
  if (items.view_submenu && *items.view_submenu < top.size()) top[*items.view_submenu].text = labels.view;
  if (items.redraw) items.redraw(items.menu);
}

}  // namespace tiru
