/*
 * Builds menu entries, finds an item by id in the nested tree, and rewrites accelerator text in
 * GTK's notation. The factories set only the fields their kind uses and leave the rest at their
 * defaults.
 */
#include "app/windows/menu_model.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tiru {

MenuEntry MenuEntry::item(std::string id, std::string text, std::string accelerator) {
  MenuEntry entry;
  entry.id = std::move(id);
  entry.text = std::move(text);
  entry.accelerator = std::move(accelerator);
  return entry;
}

MenuEntry MenuEntry::builtin(PredefinedItem kind, std::string text) {
  MenuEntry entry;
  entry.kind = Kind::predefined;
  entry.predefined = kind;
  entry.text = std::move(text);
  return entry;
}

MenuEntry MenuEntry::separator() {
  MenuEntry entry;
  entry.kind = Kind::separator;
  return entry;
}

MenuEntry MenuEntry::submenu(std::string title, std::vector<MenuEntry> entries) {
  MenuEntry entry;
  entry.kind = Kind::submenu;
  entry.text = std::move(title);
  entry.entries = std::move(entries);
  return entry;
}

namespace {

// Searches depth-first in menu order, so the first match wins, and compares only entries of kind
// item. The pointer leads into the vectors and may dangle once entries are inserted or removed.
MenuEntry* find_in(std::vector<MenuEntry>& entries, std::string_view id) {
  for (auto& entry : entries) {
    if (entry.kind == MenuEntry::Kind::item && entry.id == id) return &entry;
    if (entry.is_submenu())
      if (auto* found = find_in(entry.entries, id)) return found;
  }
  return nullptr;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

MenuEntry* find_menu_item(Menu& menu, std::string_view id) { return find_in(menu.entries, id); }

std::string gtk_accelerator(std::string_view accelerator) {
  static const std::pair<std::string_view, std::string_view> kModifiers[] = {
      {"cmdorctrl", "<Primary>"}, {"ctrl", "<Control>"}, {"shift", "<Shift>"}, {"alt", "<Alt>"}};
  std::string modifiers;
  std::string key;
  std::size_t start = 0;
  // For "Ctrl+E" the first part ends at 4 and the second at 6, the size; start then becomes 7,
  // which ends the loop with "<Control>" and "e".
  while (start <= accelerator.size()) {
    std::size_t end = accelerator.find('+', start);
    if (end == std::string_view::npos) end = accelerator.size();
    std::string part = lower(accelerator.substr(start, end - start));
    auto modifier = std::ranges::find(kModifiers, part, &std::pair<std::string_view, std::string_view>::first);
    if (modifier != std::end(kModifiers)) modifiers += modifier->second;
    else key = part;
    start = end + 1;
  }
  // Modifiers alone name no key, so "Ctrl+Shift" gives an empty string.
  return key.empty() ? std::string() : modifiers + key;
}

}  // namespace tiru
