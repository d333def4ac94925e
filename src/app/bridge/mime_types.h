#pragma once
#include <string_view>

namespace tiru {

// The Content-Type for a file, by its extension (case-insensitive);
// "application/octet-stream" when the extension is unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace tiru
