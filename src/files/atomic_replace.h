#pragma once
// Replacing the whole content of an existing regular file at once, through a temporary sibling that is flushed
// and renamed over it: readers see the old file or the complete new one, never a half-written file.
#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tiru {

// The checks of the guarded replacement that need no writing, in the order the error codes are tested: a
// plain regular file (never a link), writable by someone, with one hard link, no access-control list, a
// valid UTF-8 file name, and an owner and group that this process can give a new file. Answers the file's own
// status.
std::expected<struct stat, std::string> check_replaceable(const std::string& path);

// Runs once the temporary file is complete and just before the rename. An error string stops the replacement:
// the temporary file is removed, the target is left as it is, and the string is the answer.
using BeforeRename = std::function<std::expected<void, std::string>()>;

// The guarded replacement: check_replaceable, then a new file with the target's owner, mode and extended
// attributes, flushed, renamed over the target, and the folder flushed. Answers the durability warning
// ("ATOMIC_PARENT_SYNC:" + the system's error text) when only that last flush failed, or an "ATOMIC_" error.
std::expected<std::optional<std::string>, std::string> replace_text_atomically(
    const std::string& path, std::span<const std::uint8_t> bytes, const BeforeRename& before_rename = {});

// The plain replacement: a writable regular file only, through the fixed sibling ".{name}.tiru-saving",
// flushed, with the target's mode; no extended attributes and no folder flush. "replace-" error codes.
std::expected<void, std::string> replace_file_via_temp(const std::string& path, std::span<const std::uint8_t> bytes);

// Command: saves an edited image over the file it came from.
std::expected<void, std::string> replace_base64_file(const std::string& path, const std::string& data);

}  // namespace tiru
