#pragma once
// A fetched page's bytes as UTF-8, by the charset of its Content-Type or, failing that, of an early
// <meta> tag. Nothing here fails: bytes that do not decode become U+FFFD.
#include <optional>
#include <string>
#include <string_view>

namespace tiru::links {

std::string page_text(std::string_view bytes, const std::optional<std::string>& content_type);

}  // namespace tiru::links
