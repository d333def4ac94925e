#pragma once
#include <string>

#include "app/windows/menu_model.h"

namespace tiru {

// The framework's standard menu bar: the application menu (ending in Quit), then File, Edit, View
// and Window, holding only items whose work the framework does itself.
Menu standard_menu(const std::string& app_name);

}  // namespace tiru
