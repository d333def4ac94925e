#pragma once
// Files as data URIs: "data:{mime};base64,{bytes}", for the HTML view and for pictures the user inserts.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tiru {

// The MIME type by the extension of the path's final component, for the types a web page loads; any
// other extension, and none, gives "application/octet-stream".
std::string_view guess_mime(std::string_view path);

std::string data_uri(std::string_view mime, std::span<const std::uint8_t> bytes);

// Command: any readable file, its type guessed from the given path.
std::expected<std::string, std::string> file_to_data_uri(const std::string& path);

}  // namespace tiru
