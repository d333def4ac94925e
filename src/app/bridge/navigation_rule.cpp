/*
 * Sorts navigations by URI scheme into loading, handing to the system or dropping, and separately
 * recognises the program's own pages. The scheme is cut out and checked first, then compared
 * without regard to case.
 */
#include "app/bridge/navigation_rule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tiru {
namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Only the URI's side is lower-cased, so `scheme` must be given in lower case.
bool scheme_is(std::string_view uri, std::string_view scheme) {
  auto s = uri_scheme(uri);
  return s.size() == scheme.size() &&
         std::equal(s.begin(), s.end(), scheme.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string_view uri_scheme(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  auto scheme = uri.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front())) || !std::ranges::all_of(scheme, is_scheme_char))
    return {};
  return scheme;
}

NavigationVerdict navigation_verdict(std::string_view uri, bool link_click, bool new_window) {
  const bool web = scheme_is(uri, "http") || scheme_is(uri, "https");
  // Must come before the new-window test, or web links opening a window would be dropped. An https
  // address loads in place only without a click or new window.
  if (scheme_is(uri, "mailto") || (web && (link_click || new_window))) return NavigationVerdict::open_externally;
  if (new_window) return NavigationVerdict::drop;
  if (web) return NavigationVerdict::load;
  constexpr std::array<std::string_view, 6> frame_schemes{"tiru", "asset", "office", "data", "blob", "about"};
  for (auto s : frame_schemes)
    if (scheme_is(uri, s)) return NavigationVerdict::load;
  return NavigationVerdict::drop;
}

bool is_own_page(std::string_view uri) { return uri.starts_with("tiru://localhost/"); }

}  // namespace tiru
