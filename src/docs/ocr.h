#pragma once
// Text recognition of an image the interface shows: the recognised lines in reading order.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tiru::ocr {

// Larger images are refused before their pixels are decoded.
inline constexpr std::uint64_t max_pixels = 120'000'000;

// The only step that touches the recogniser: image bytes to line texts, or
// "ocr-unavailable" / "ocr-failed: {description}".
std::expected<std::vector<std::string>, std::string> recognize(const Bytes& image);

// `data` is the image in strict standard base64.
std::expected<std::vector<std::string>, std::string> ocr_image(const std::string& data);

}  // namespace tiru::ocr
