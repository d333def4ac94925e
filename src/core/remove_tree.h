#pragma once
#include <expected>
#include <string>

namespace tiru {

// Removes `path` and, when it is a folder, everything in it. Links are removed, never followed.
// A path that does not exist is already removed. The error is an errno.
std::expected<void, int> remove_tree(const std::string& path);

}  // namespace tiru
