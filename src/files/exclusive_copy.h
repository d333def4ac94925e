#pragma once
// Copies into files that this call creates itself, so that a copy never replaces anything.
#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <string>

#include "core/sys_io.h"

namespace tiru {

inline constexpr const char* kNotARegularSource =
    "the source path is neither a regular file nor a symlink to a regular file";

struct CopySource {
  SysFd fd;
  struct stat status;
};

// Opens a regular file, or what a symbolic link points at, for copying; anything else is refused.
std::expected<CopySource, std::string> open_copy_source(const std::string& path);

// Creates a new file for writing. EEXIST when anything has that name, even a dangling link.
std::expected<SysFd, int> create_exclusive(const std::string& path, mode_t mode);

// Copies the source's permission bits and bytes into `target`; answers the number of bytes copied.
std::expected<std::uint64_t, int> copy_file_contents(const CopySource& source, int target);

}  // namespace tiru
