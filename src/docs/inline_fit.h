#pragma once
// Which local files an HTML page may have inlined: only content that a page reference can use.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tiru {

// The MIME type to inline a file as, when its content is a picture or a font by its signature, or its name
// ends in ".css"; none for anything else, so that a page cannot pull in arbitrary files as data.
std::optional<std::string_view> inline_mime(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace tiru
