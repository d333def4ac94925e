/*
 * Records which window may call which command and refuses whatever was not granted, whether the
 * command or the window is unknown.
 */
#include "app/window_permissions.h"

#include <fmt/format.h>

namespace tiru {

void WindowPermissions::grant(const std::string& command, const std::string& window) {
  grants_[command].insert(window);
}

bool WindowPermissions::allows(std::string_view command, std::string_view window) const {
  auto it = grants_.find(command);
  return it != grants_.end() && it->second.contains(std::string(window));
}

// For example, "fs" and "read" give "plugin:fs|read".
std::string plugin_command_name(std::string_view plugin, std::string_view command) {
  return fmt::format("plugin:{}|{}", plugin, command);
}

std::string plugin_call_refused(std::string_view command, std::string_view window) {
  return fmt::format("{} not allowed for window {}", command, window);
}

}  // namespace tiru
