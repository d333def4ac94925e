#pragma once
#include <string>
#include <string_view>

namespace tiru {

// A file name that is safe to store in an asset folder: the characters that are special in paths or shells
// on some system (" * / : < > ? \ |) and every control character become "-", white space goes from both
// ends, then every "." at the start; "image.png" when nothing is left. Never fails.
std::string safe_asset_name(std::string_view proposed);

}  // namespace tiru
