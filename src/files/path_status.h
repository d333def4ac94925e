#pragma once
// What is at a path, asked through the system seam and following symbolic links.
#include <string>

namespace tiru {

// True when the path's metadata can be read: a dangling symbolic link does not exist.
bool path_exists(const std::string& path);

// True when a folder entry of that name exists, whatever it is: a dangling symbolic link exists.
bool entry_exists(const std::string& path);

// True for a regular file, or a symbolic link to one.
bool is_regular_file(const std::string& path);

}  // namespace tiru
