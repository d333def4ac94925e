/*
 * Keeps a set of window labels per command, so granting twice changes nothing and a command
 * without an entry is denied to every window.
 */
#include "app/windows/window_permissions.h"

namespace tiru {

void WindowPermissions::grant(const std::string& command, const std::string& window) {
  grants_[command].insert(window);
}

bool WindowPermissions::allows(std::string_view command, std::string_view window) const {
  // The map's std::less<> finds a string_view without building a key; the set has no such
  // comparator, so the label is copied.
  auto it = grants_.find(command);
  return it != grants_.end() && it->second.contains(std::string(window));
}

}  // namespace tiru
