#pragma once
// HEIC and HEIF photos for the interface: a JPEG preview and conversion to JPEG or PNG.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/bytes.h"

namespace tiru::heic {

inline constexpr std::uint32_t preview_bound = 8192;

// Whether the path names an acceptable HEIC or HEIF file; the failure's code otherwise.
std::optional<std::string> validate_path(const std::string& path);

// The photo encoded as `fmt` ("jpeg", "jpg" or "png", any case).
std::expected<Bytes, std::string> converted_bytes(const std::string& path, const std::string& fmt);

std::expected<RawBody, std::string> read_heic_preview(const std::string& path, const std::optional<bool>& full);
std::expected<void, std::string> convert_heic(const std::string& src, const std::string& dst, const std::string& fmt);

}  // namespace tiru::heic
