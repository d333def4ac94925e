/*
 * Checks what the page asks to show or open, then delegates to the current system_launcher. Both
 * commands return the first error met, and a refused argument does not reach the launcher.
 */
#include "app/desktop/system_hand_offs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "app/bridge/navigation_rule.h"
#include "app/desktop/system_launcher.h"
#include "core/paths.h"

namespace tiru {

namespace {

bool is_openable_scheme(std::string_view scheme) {
  constexpr std::array<std::string_view, 3> kOpenable{"http", "https", "mailto"};
  return std::ranges::any_of(kOpenable, [scheme](std::string_view openable) {
    return std::ranges::equal(scheme, openable, [](char a, char b) {
      // Only the incoming character is lowered, so entries in kOpenable must be lower case;
      // "HTTPS" matches "https".
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
  });
}

}  // namespace

std::expected<void, std::string> reveal_in_finder(const std::string& path) {
  if (auto ok = check_path(path); !ok) return ok;
  return system_launcher().reveal(path);
}

std::expected<void, std::string> open_external(const std::string& url) {
  if (auto ok = check_path(url); !ok) return ok;
  // The scheme list keeps "file:" and program-specific links from starting a desktop handler.
  if (!is_openable_scheme(uri_scheme(url))) return std::unexpected(std::string(kRefusedLink));
  return system_launcher().open_uri(url);
}

void sandbox_remember_path(AppHandle&, const std::string&) {}

}  // namespace tiru
