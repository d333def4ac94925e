#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tiru {

// The local path of a `file` URL with no host or the host "localhost"; none otherwise,
// and none for a path that would not be valid UTF-8 or would contain NUL.
std::optional<std::string> file_url_to_path(std::string_view url);

// Paths of the URLs the system asked us to open, in order. A URL dropped because its
// path is not valid UTF-8 is reported with one line on `errors`.
std::vector<std::string> paths_from_opened_urls(const std::vector<std::string>& urls, std::ostream& errors);

// The URLs of a text/uri-list (one a line, "#" lines are comments) as above.
std::vector<std::string> paths_from_uri_list(std::string_view list, std::ostream& errors);

}  // namespace tiru
