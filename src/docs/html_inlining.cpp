#include "docs/html_inlining.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "core/path_rules.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/whole_file.h"
#include "docs/audio_meta_trim.h"
#include "docs/data_uri.h"
#include "docs/html_source.h"
#include "docs/html_source_patterns.h"
#include "docs/inline_fit.h"

namespace tiru {

namespace {

constexpr std::array<std::string_view, 8> kNotLocal{"http://", "https://", "data:",       "//",
                                                    "#",       "mailto:",  "javascript:", "blob:"};

// The folder that relative references start from: the file's parent, "/" when the path has none.
std::string base_folder_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return "/";
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// How a pass writes a replaced match.
enum class Rewrite {
  quoted_attribute,  // group 1, then the URI in double quotes
  style_url,         // url("...")
};

// One pass: every match whose reference resolves is replaced; everything else is copied.
std::string run_pass(std::string_view text, const char* pattern, Rewrite rewrite, const std::string& base_folder,
                     InlineBudget& budget) {
  const RE2 re(pattern);
  const int groups = rewrite == Rewrite::quoted_attribute ? 5 : 2;
  std::array<re2::StringPiece, 5> match;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (re.Match(text, pos, text.size(), RE2::UNANCHORED, match.data(), groups)) {
    const std::size_t start = static_cast<std::size_t>(match[0].data() - text.data());
    const std::size_t end = start + match[0].size();
    out.append(text.substr(pos, start - pos));
    std::string_view reference;
    if (rewrite == Rewrite::quoted_attribute) reference = match[3].data() ? match[3] : match[4];
    else reference = match[1];
    if (auto uri = to_data_uri(reference, base_folder, budget)) {
      if (rewrite == Rewrite::quoted_attribute) out.append(fmt::format("{}\"{}\"", std::string_view(match[1]), *uri));
      else out.append(fmt::format("url(\"{}\")", *uri));
    } else {
      out.append(match[0]);
    }
    pos = end;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::optional<std::string> to_data_uri(std::string_view reference, const std::string& base_folder,
                                       InlineBudget& budget) {
  const std::string_view trimmed = trim_unicode_space(reference);
  if (trimmed.empty()) return std::nullopt;
  for (std::string_view prefix : kNotLocal)
    if (trimmed.starts_with(prefix)) return std::nullopt;
  // The path is the trimmed reference without query and fragment, not percent-decoded.
  const std::string_view path = trimmed.substr(0, trimmed.find_first_of("?#"));
  const std::string joined = path.starts_with('/') ? std::string(path) : join_path(base_folder, path);
  // Judged by where the reference really leads, links followed: a page must not pull in system views or
  // private folders, nor any file that is not what a page loads.
  std::string resolved;
  if (sys().realpath(joined.c_str(), resolved) != 0) return std::nullopt;
  if (is_in_system_folder(resolved) || is_in_hidden_folder(resolved)) return std::nullopt;
  auto bytes = read_regular_file(resolved, budget.next_limit());
  if (!bytes) return std::nullopt;
  const auto mime = inline_mime(resolved, *bytes);
  if (!mime) return std::nullopt;
  budget.spend(bytes->size());
  return data_uri(*mime, *bytes);
}

std::string inline_html_assets(std::string_view html, const std::string& base_folder) {
  InlineBudget budget;
  std::string text = run_pass(html, html_pattern::kSourceAttribute, Rewrite::quoted_attribute, base_folder, budget);
  text = run_pass(text, html_pattern::kStyleUrl, Rewrite::style_url, base_folder, budget);
  return run_pass(text, html_pattern::kLinkTarget, Rewrite::quoted_attribute, base_folder, budget);
}

std::expected<std::string, std::string> read_html_inlined(const std::string& path) {
  auto text = read_utf8_file(path, kHtmlFileLimit);
  if (!text) return std::unexpected(html_read_failure_text(std::move(text.error())));
  return inline_html_assets(*text, base_folder_of(path));
}

}  // namespace tiru
