#pragma once
// The EXIF block of a HEIC photo: its orientation, and the copy written beside
// converted pixels (upright, with the rendered size).
#include <cstdint>

#include "core/bytes.h"

namespace tiru::heic_exif {

// The TIFF structure inside a HEIF "Exif" item (a 4-byte offset, then the data);
// empty when the item is malformed.
Bytes tiff_of_item(const Bytes& item);

// The Orientation tag of IFD0 (1 to 8); 1 when absent or not readable.
int orientation(const Bytes& tiff);

// The EXIF to write with the converted image: the source's tags (without its stale
// thumbnail) with Orientation 1 and, where the source has an EXIF directory, the
// rendered pixel size. Without a source, a block holding only Orientation 1.
Bytes for_output(const Bytes& tiff, std::uint32_t width, std::uint32_t height);

}  // namespace tiru::heic_exif
