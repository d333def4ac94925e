/*
 * Decodes a fetched page to UTF-8 in two steps: charset_in finds an encoding label, first in the
 * content type and then in the leading bytes, and page_text picks the decoder for it. A label
 * found in the content type ends the search, even one that encoding_for_label does not know; such
 * a page goes to utf8_lossy.
 */
#include "app/links/link_page_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>

#include "core/gb18030_decoder.h"
#include "core/utf8.h"
#include "core/whatwg_encoding.h"

namespace tiru::links {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The label after "charset=" in `text`, unquoted; none when there is none.
std::optional<std::string> charset_in(std::string_view text) {
  std::string folded = lower(text);
  auto at = folded.find("charset=");
  if (at == std::string::npos) return std::nullopt;
  std::size_t start = at + 8;
  while (start < folded.size() && (folded[start] == '"' || folded[start] == '\'' || folded[start] == ' ')) ++start;
  // The label runs to the first character outside this set, so `charset="GBK"; x` gives `gbk`,
  // already folded to lower case.
  std::size_t end = start;
  while (end < folded.size() && (std::isalnum(static_cast<unsigned char>(folded[end])) || folded[end] == '-' ||
                                 folded[end] == '_' || folded[end] == ':' || folded[end] == '.'))
    ++end;
  if (end == start) return std::nullopt;
  return folded.substr(start, end - start);
}

constexpr std::size_t kMetaWindow = 1024;

}  // namespace

std::string page_text(std::string_view bytes, const std::optional<std::string>& content_type) {
  std::optional<std::string> label = content_type ? charset_in(*content_type) : std::nullopt;
  if (!label) label = charset_in(bytes.substr(0, kMetaWindow));
  std::optional<std::string_view> encoding = label ? encoding_for_label(*label) : std::nullopt;
  std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // One decoder serves both names, as gb18030 extends gbk. The result is dereferenced unchecked
  // because replace mode substitutes malformed input instead of failing.
  if (encoding && (*encoding == "gb18030" || *encoding == "gbk"))
    return *decode_gb18030(raw, OnMalformed::replace);
  if (encoding)
    if (const auto* index = single_byte_index(*encoding)) return decode_single_byte(raw, *index);
  return utf8_lossy(bytes);
}

}  // namespace tiru::links
