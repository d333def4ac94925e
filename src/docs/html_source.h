#pragma once
// An HTML file as text for the HTML view and its source editor: the encoding comes from a byte-order mark,
// else from a charset declaration near the start, else UTF-8, else windows-1252.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "core/whole_file.h"

namespace tiru {

inline constexpr std::size_t kHtmlFileLimit = 67'108'864;
inline constexpr std::size_t kCharsetWindow = 8'192;

// The answer for a failed read of an HTML file limited to kHtmlFileLimit: "HTML file is too large" or the
// read's own text.
std::string html_read_failure_text(ReadFailure failure);

// Never fails: malformed sequences become U+FFFD.
std::string decode_html_bytes(std::span<const std::uint8_t> bytes);

// Command. Errors: "HTML file is too large", the system's error text of the read.
std::expected<std::string, std::string> read_html_source(const std::string& path);

}  // namespace tiru
