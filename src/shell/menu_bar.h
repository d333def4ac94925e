#pragma once
// Draws the menu model as the application's menu bar (shown in every application window) and
// routes its activations. Only the program's own items get accelerators: editing keys stay
// with the page.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/windows/menu_model.h"

namespace tiru {

class MenuBar {
 public:
  struct Handlers {
    std::function<void(const std::string& id)> item;
    std::function<void(PredefinedItem item)> predefined;
  };

  MenuBar(GtkApplication* app, Handlers handlers);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // Draws `menu`, replacing what was drawn before.
  void draw(const Menu& menu);

 private:
  void append(GMenu* target, const MenuEntry& entry);
  GMenu* sections_of(const std::vector<MenuEntry>& entries);  // a new reference

  GtkApplication* app_;
  Handlers handlers_;
  GMenu* bar_;
};

}  // namespace tiru
