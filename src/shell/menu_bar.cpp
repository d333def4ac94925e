/*
 * Draws the menu model as a GMenu tree and routes clicks back through two application actions,
 * whose parameter tells which entry was meant: a string id for the program's own items, an integer
 * for the predefined ones. The constructor registers both actions and installs a bar that is still
 * empty. Each draw then refills that same bar, with append and sections_of calling each other to
 * descend into submenus.
 */
#include "shell/menu_bar.h"

#include <fmt/format.h>

namespace tiru {
namespace {

constexpr const char* kItemAction = "menu-item";
constexpr const char* kPredefinedAction = "menu-predefined";

void add_action(GtkApplication* app, const char* name, const GVariantType* parameter, GCallback on_activate,
                gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, parameter);
  g_signal_connect(action, "activate", on_activate, data);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  // The action map holds its own reference, so removing the action by name is enough to let it go.
  g_object_unref(action);
}

}  // namespace

MenuBar::MenuBar(GtkApplication* app, Handlers handlers) : app_(app), handlers_(std::move(handlers)), bar_(g_menu_new()) {
  add_action(app_, kItemAction, G_VARIANT_TYPE_STRING,
             G_CALLBACK(+[](GSimpleAction*, GVariant* id, MenuBar* self) {
               self->handlers_.item(g_variant_get_string(id, nullptr));
             }),
             this);
  add_action(app_, kPredefinedAction, G_VARIANT_TYPE_INT32,
             G_CALLBACK(+[](GSimpleAction*, GVariant* kind, MenuBar* self) {
               self->handlers_.predefined(static_cast<PredefinedItem>(g_variant_get_int32(kind)));
             }),
             this);
  gtk_application_set_menubar(app_, G_MENU_MODEL(bar_));
}

MenuBar::~MenuBar() {
  // Both actions carry a raw pointer to this object, so they have to leave the application while
  // it still exists.
  g_action_map_remove_action(G_ACTION_MAP(app_), kItemAction);
  g_action_map_remove_action(G_ACTION_MAP(app_), kPredefinedAction);
  g_object_unref(bar_);
}

void MenuBar::draw(const Menu& menu) {
  // The application keeps watching this one model, so it is emptied and refilled, not replaced.
  // Separators directly on the bar are skipped because only submenus are split into sections.
  g_menu_remove_all(bar_);
  for (const auto& entry : menu.entries)
    if (entry.kind != MenuEntry::Kind::separator) append(bar_, entry);
}

void MenuBar::append(GMenu* target, const MenuEntry& entry) {
  switch (entry.kind) {
    case MenuEntry::Kind::separator:
      break;
    case MenuEntry::Kind::submenu: {
      GMenu* submenu = sections_of(entry.entries);
      g_menu_append_submenu(target, entry.text.c_str(), G_MENU_MODEL(submenu));
      g_object_unref(submenu);
      break;
    }
    case MenuEntry::Kind::item: {
      // An entry with id "open" becomes "app.menu-item::open"; GIO passes the text after the two
      // colons to the action as its string parameter.
      std::string action = fmt::format("app.{}::{}", kItemAction, entry.id);
      g_menu_append(target, entry.text.c_str(), action.c_str());
      std::string accelerator = gtk_accelerator(entry.accelerator);
      const char* accelerators[] = {accelerator.c_str(), nullptr};
      if (!accelerator.empty()) gtk_application_set_accels_for_action(app_, action.c_str(), accelerators);
      break;
    }
    case MenuEntry::Kind::predefined: {
      GMenuItem* item = g_menu_item_new(entry.text.c_str(), nullptr);
      // The target must be an int32 like the action's declared parameter type, or GTK would show
      // the item as disabled. The item takes over the floating variant.
      g_menu_item_set_action_and_target_value(item, fmt::format("app.{}", kPredefinedAction).c_str(),
                                              g_variant_new_int32(static_cast<gint32>(entry.predefined)));
      g_menu_append_item(target, item);
      g_object_unref(item);
      break;
    }
  }
}

// GMenu has no separator items: a separator ends one section and starts the next.
GMenu* MenuBar::sections_of(const std::vector<MenuEntry>& entries) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  auto end_section = [&] {
    // Empty sections are dropped, so leading, trailing or doubled separators leave no trace: A,
    // separator, separator, B gives the two sections A and B.
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
  };
  for (const auto& entry : entries) {
    if (entry.kind != MenuEntry::Kind::separator) {
      append(section, entry);
      continue;
    }
    end_section();
    section = g_menu_new();
  }
  end_section();
  return menu;
}

}  // namespace tiru
