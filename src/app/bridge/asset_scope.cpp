/*
 * Decides which local paths may be served. The constructor expands the patterns once; admit
 * reduces a path to a plain absolute form, tries the patterns on that form and returns the same
 * form, so the caller opens what was matched and not the text that was sent.
 */
#include "app/bridge/asset_scope.h"

#include "app/bridge/percent_decoding.h"

namespace tiru {
namespace {

// Iterative glob match with one-level backtracking per star kind.
bool glob_match(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  // Tested before the single star, or "**" would be read as two stars that each stop at a folder
  // boundary.
  if (pattern.starts_with("**")) {
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (glob_match(pattern.substr(2), text.substr(i))) return true;
    return false;
  }
  if (pattern.front() == '*') {
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (glob_match(pattern.substr(1), text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') break;
    }
    return false;
  }
  if (text.empty()) return false;
  if (pattern.front() == '?' ? text.front() == '/' : pattern.front() != text.front()) return false;
  return glob_match(pattern.substr(1), text.substr(1));
}

std::optional<std::string> normalise_absolute(std::string_view path) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> segments;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    auto segment = path.substr(pos, next - pos);
    if (segment == "..") {
      // At the root there is nothing to drop, so ".." stays there.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    pos = next + 1;
  }
  std::string out;
  for (auto s : segments) {
    out += '/';
    out += s;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

AssetScope::AssetScope(const std::vector<std::string>& patterns, std::string_view home) {
  for (const auto& p : patterns) {
    if (p.starts_with("$HOME")) {
      if (home.empty()) continue;  // no home folder: the pattern names nothing
      patterns_.push_back(std::string(home) + p.substr(5));
    } else {
      patterns_.push_back(p);
    }
  }
}

std::optional<std::string> AssetScope::admit(std::string_view path) const {
  auto normal = normalise_absolute(path);
  if (!normal) return std::nullopt;
  for (const auto& p : patterns_)
    if (glob_match(p, *normal)) return normal;
  return std::nullopt;
}

std::string asset_path_from_url_path(std::string_view url_path) {
  // Only the URL's own slash goes; the path's leading one is still encoded, so "/%2Fhome/a.png"
  // yields "/home/a.png".
  if (url_path.starts_with('/')) url_path.remove_prefix(1);
  return percent_decode(url_path);
}

}  // namespace tiru
