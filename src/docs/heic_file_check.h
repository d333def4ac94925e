#pragma once
// Checks shared by the image commands that take a HEIC, HEIF or TIFF path: the
// extension, the file's metadata and size, and its first 12 bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tiru::image_file {

inline constexpr std::uint64_t max_file_bytes = 268'435'456;

std::string ascii_lower(std::string_view text);

// The extension of the path's last component, ASCII lower-cased; none when the
// name has no dot, only a leading one, or the extension is not valid UTF-8.
std::optional<std::string> extension(std::string_view path);

// Metadata (following links), regular file, size limit, then the 12-byte header;
// with `want_ftyp` bytes 4 to 7 must be "ftyp". Answers the failure's code.
std::optional<std::string> check_file(const std::string& path, bool want_ftyp);

}  // namespace tiru::image_file
