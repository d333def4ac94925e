/*
 * Turns URLs handed to the program into local file paths. Both public functions go through
 * to_path, which either fills in a decoded path or gives a Refusal; file_url_to_path folds the
 * refusals into nullopt, while paths_from_opened_urls keeps the good paths in order and reports
 * just the ones that are not UTF-8.
 */
#include "app/opened_urls.h"

#include <algorithm>
#include <cctype>

#include "core/utf8.h"

namespace tiru {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands: "a%20b" becomes "a b", but "50%"
    // and "%zz" stay unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

enum class Refusal { none, not_a_local_file, not_utf8 };

Refusal to_path(std::string_view url, std::string& path) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || !iequals(url.substr(0, colon), "file")) return Refusal::not_a_local_file;
  std::string_view rest = url.substr(colon + 1);
  // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" still ends up as
  // part of the file name.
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
  // An escaped "%00" would cut the path short in C system calls.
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

}  // namespace tiru
