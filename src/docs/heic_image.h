#pragma once
// The HEIC decoding layer over libheif: opens a photo's primary image, renders it
// upright (bounded or at full size) and encodes the result.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "core/bytes.h"
#include "docs/image_encode.h"

struct heif_context;
struct heif_image_handle;

namespace tiru::heic_image {

inline constexpr std::uint64_t full_decode_pixel_limit = 120'000'000;

struct ContextRelease {
  void operator()(heif_context* c) const;
};
struct HandleRelease {
  void operator()(const heif_image_handle* h) const;
};

// A photo's primary image, released when the value goes.
struct Opened {
  std::string path;
  std::unique_ptr<heif_context, ContextRelease> context;
  std::unique_ptr<const heif_image_handle, HandleRelease> primary;
};

std::expected<Opened, std::string> open(const std::string& path);

// Renders the primary image upright, scaled so that its longer side is at most
// `bound` when `bounded`; unbounded renderings obey the full-decode limit.
std::expected<image_encode::Pixels, std::string> decode(const Opened& image, bool bounded, std::uint32_t bound,
                                                        bool keep_alpha);

// A JPEG rendering without the source's metadata (its colour profile stays).
std::expected<Bytes, std::string> jpeg(const std::string& path, bool bounded, std::uint32_t bound);

// The full-size image as PNG or JPEG, with the source's EXIF corrected to the
// pixels written and its colour profile.
std::expected<Bytes, std::string> convert(const std::string& path, bool png);

}  // namespace tiru::heic_image
