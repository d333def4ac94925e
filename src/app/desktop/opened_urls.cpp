/*
 * Turns file URLs handed over by the desktop into local paths. to_path does the parsing and names
 * the reason for a refusal; file_url_to_path reduces that reason to none, while
 * paths_from_opened_urls logs the non-UTF-8 case and silently drops other refusals. A uri-list is
 * first split into lines and then takes the same route.
 */
#include "app/desktop/opened_urls.h"

#include <algorithm>
#include <cctype>

#include "app/bridge/percent_decoding.h"
#include "core/utf8.h"

namespace tiru {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast is needed because tolower is undefined for negative char values, which
           // non-ASCII bytes can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

enum class Refusal { none, not_a_local_file, not_utf8 };

Refusal to_path(std::string_view url, std::string& path) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || !iequals(url.substr(0, colon), "file")) return Refusal::not_a_local_file;
  std::string_view rest = url.substr(colon + 1);
  // Cut before decoding, so that an encoded "%3F" or "%23" stays part of the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !iequals(host, "localhost")) return Refusal::not_a_local_file;
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  if (!rest.starts_with('/')) return Refusal::not_a_local_file;
  path = percent_decode(rest);
  // C file functions would stop at the NUL and act on a shorter path than the one shown.
  if (path.find('\0') != std::string::npos) return Refusal::not_a_local_file;
  if (!is_valid_utf8(path)) return Refusal::not_utf8;
  return Refusal::none;
}

}  // namespace

std::optional<std::string> file_url_to_path(std::string_view url) {
  std::string path;
  if (to_path(url, path) != Refusal::none) return std::nullopt;
  return path;
}

std::vector<std::string> paths_from_opened_urls(const std::vector<std::string>& urls, std::ostream& errors) {
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    std::string path;
    switch (to_path(url, path)) {
      case Refusal::none: paths.push_back(std::move(path)); break;
      case Refusal::not_utf8: errors << "[tiru] 跳过路径不是 UTF-8 的文件: " << url << '\n'; break;
      case Refusal::not_a_local_file: break;
    }
  }
  return paths;
}

std::vector<std::string> paths_from_uri_list(std::string_view list, std::ostream& errors) {
  std::vector<std::string> urls;
  while (!list.empty()) {
    std::string_view line = list.substr(0, list.find('\n'));
    // The extra 1 skips the newline; min covers a last line without one, where size + 1 would run
    // past the end.
    list.remove_prefix(std::min(list.size(), line.size() + 1));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (!line.empty() && line.front() != '#') urls.emplace_back(line);
  }
  return paths_from_opened_urls(urls, errors);
}

}  // namespace tiru
