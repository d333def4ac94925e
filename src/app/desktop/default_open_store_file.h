#pragma once
// The file operations of the default-application store, on the shared whole-file and durable helpers.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tiru::default_open {

// The whole file, or none when it cannot be read (a missing file included).
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Writes the bytes to an exclusive temporary sibling, flushes it and renames it over the file,
// creating missing folders first. Answers the system's error text of the failed step.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes);

// Moves an unreadable file aside as "<name>.bad-<seconds>" (or "-2", "-3", ... after that when
// the name is taken), never over an earlier one. Answers the new path; none when the move failed.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path, std::int64_t seconds);

}  // namespace tiru::default_open
