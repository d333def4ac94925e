#pragma once
#include <string_view>

namespace tiru {

enum class NavigationVerdict { load, open_externally, drop };

// What happens to a navigation that a page of ours starts. Links to http, https and
// mailto go to the system's opener; frames may load our own schemes and web pages;
// anything else is dropped. Whether the top frame may commit is `is_own_page`'s business.
NavigationVerdict navigation_verdict(std::string_view uri, bool link_click, bool new_window);

// True for pages of our own origin, the only ones the top frame may show.
bool is_own_page(std::string_view uri);

// The scheme of a URI, lower-cased; empty when it has none.
std::string_view uri_scheme(std::string_view uri);

}  // namespace tiru
