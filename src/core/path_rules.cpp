/*
 * Judges paths by their text alone, one whole component at a time.
 */
#include "core/path_rules.h"

#include <array>

namespace tiru {

bool is_in_system_folder(std::string_view absolute_path) {
  constexpr std::array<std::string_view, 3> kSystemFolders{"/proc", "/sys", "/dev"};
  // The prefix must end at a slash or at the end of the path, so "/dev/null" matches but
  // "/developer" does not.
  for (std::string_view folder : kSystemFolders)
    if (absolute_path.starts_with(folder) &&
        (absolute_path.size() == folder.size() || absolute_path[folder.size()] == '/'))
      return true;
  return false;
}

bool is_in_hidden_folder(std::string_view absolute_path) {
  const auto last_slash = absolute_path.rfind('/');
  if (last_slash == std::string_view::npos) return false;
  // The last component is left out, so "/home/.profile" is not hidden, while "/home/.config/x" is.
  std::string_view folders = absolute_path.substr(0, last_slash);
  for (std::size_t at = 0; at < folders.size();) {
    const auto next = std::min(folders.find('/', at), folders.size());
    if (next > at && folders[at] == '.') return true;
    at = next + 1;
  }
  return false;
}

}  // namespace tiru
