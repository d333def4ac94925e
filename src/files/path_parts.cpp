/*
 * Takes paths apart as text alone. split_path peels "." components off the end until a real last
 * part is left, split_name cuts a name at its last point, and same_components compares two paths
 * through the lists that components builds. The views returned by split_name point into the
 * caller's text, which must outlive them, while split_path returns copies.
 */
#include "files/path_parts.h"

#include <vector>

namespace tiru {

namespace {

// The path without separators at its end; a path of separators only stays "/".
std::string_view trim_trailing_separators(std::string_view path) {
  const auto end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? path : path.substr(0, 1);
  return path.substr(0, end + 1);
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  // The root gets an entry of its own, so "/a" and "a" stay different; "/a//./b/" gives "/", "a",
  // "b".
  if (path.starts_with('/')) parts.push_back("/");
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

PathSplit split_path(std::string_view path) {
  std::string_view rest = trim_trailing_separators(path);
  for (;;) {
    if (rest.empty() || rest == "/") return {};
    const auto slash = rest.rfind('/');
    if (slash == std::string_view::npos) {
      if (rest == "." || rest == "..") return {std::string(), std::nullopt};
      return {std::string(), std::string(rest)};
    }
    const std::string_view part = rest.substr(slash + 1);
    // Trimming keeps a lone "/", so "/a" answers the parent "/" and not an empty one.
    const std::string_view before = trim_trailing_separators(rest.substr(0, slash + 1));
    if (part == ".") {
      rest = before;
      continue;
    }
    std::optional<std::string> name;
    if (part != "..") name = std::string(part);
    return {std::string(before), std::move(name)};
  }
}

NameParts split_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool same_components(std::string_view a, std::string_view b) { return components(a) == components(b); }

}  // namespace tiru
