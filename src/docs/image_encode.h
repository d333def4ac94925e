#pragma once
// JPEG and PNG encoding of 8-bit RGB or RGBA pixels, with optional EXIF and ICC.
#include <cstdint>
#include <expected>
#include <string>

#include "core/bytes.h"

namespace tiru::image_encode {

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;  // 3: RGB, 4: RGBA (JPEG takes RGB only)
  Bytes data;        // rows top to bottom, no padding
};

struct Metadata {
  Bytes exif;  // a TIFF structure (starting "II" or "MM"); empty for none
  Bytes icc;   // an ICC profile; empty for none
};

// Both answer "encode-failed" when the encoder refuses.
std::expected<Bytes, std::string> jpeg(const Pixels& pixels, int quality, const Metadata& metadata);
std::expected<Bytes, std::string> png(const Pixels& pixels, const Metadata& metadata);

}  // namespace tiru::image_encode
