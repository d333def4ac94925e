#pragma once
// Whether the primary image of a HEIF file carries rotation or mirroring boxes
// (irot, imir). The decoder applies those; EXIF orientation counts only without them.
#include <optional>
#include <string>

namespace tiru::heic_transforms {

// None when the file's item structure cannot be read.
std::optional<bool> primary_has_transform(const std::string& path);

}  // namespace tiru::heic_transforms
