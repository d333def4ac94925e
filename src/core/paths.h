#pragma once
// Paths as text: used exactly as given, never canonicalised.
#include <expected>
#include <string>
#include <string_view>

namespace tiru {

// Paths reach the system as NUL-terminated strings, so an embedded NUL would silently cut one short:
// such a path is refused before anything else looks at it.
std::expected<void, std::string> check_path(std::string_view path);

// `dir` and `name` with one "/" between them, unless `dir` is empty or already ends with one.
std::string join_path(std::string_view dir, std::string_view name);

// The last normal component ("b" for "a/b/" and "a/b/."); the whole path when there is none ("/", "..", "").
std::string last_component(std::string_view path);

}  // namespace tiru
