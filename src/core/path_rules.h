#pragma once
// Places that files are never served or inlined from, whatever the scope says.
#include <string_view>

namespace tiru {

// True inside the system's views of processes, kernel state and devices: /proc, /sys and /dev.
bool is_in_system_folder(std::string_view absolute_path);

// True when a folder on the way to the last component has a name starting with "." (such as ~/.ssh).
bool is_in_hidden_folder(std::string_view absolute_path);

}  // namespace tiru
