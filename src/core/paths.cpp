/*
 * Checks, joins and splits paths purely as strings.
 */
#include "core/paths.h"

namespace tiru {

std::expected<void, std::string> check_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::unexpected(std::string("path contains a NUL character"));
  return {};
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

std::string last_component(std::string_view path) {
  std::string_view rest = path;
  // Walks from the right past empty and "." parts: "a/b/." drops the "." and returns "b". A ".."
  // stops the walk, since the text alone cannot tell which folder it names, so "a/.." comes back
  // whole.
  while (!rest.empty()) {
    const auto slash = rest.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    if (part.empty() || part == ".") continue;
    if (part == "..") break;
    return std::string(part);
  }
  return std::string(path);
}

}  // namespace tiru
