#pragma once
// Whole-file reads and writes through the system seam, shared by every file and document service.
#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/sys_io.h"

namespace tiru {

// Why a read failed: the errno (0 when the file was refused without one) and the text to answer.
struct ReadFailure {
  int error_number;
  std::string text;
};

// Opens for reading without blocking on a FIFO or a device, and refuses anything but a regular file or a
// folder (a folder then fails at its first read, as the system reports it). `status` is the opened file's.
std::expected<SysFd, ReadFailure> open_for_reading(const std::string& path, struct stat& status);

// With a `limit`, a file of more bytes fails with EFBIG, found from its size before anything is read where the
// size shows it, and never by reading more than limit + 1 bytes.
inline constexpr std::size_t kNoReadLimit = SIZE_MAX;
std::expected<Bytes, ReadFailure> read_whole_file(const std::string& path, std::size_t limit = kNoReadLimit);
// The same bytes in a string, for text; no encoding check.
std::expected<std::string, ReadFailure> read_whole_file_as_string(const std::string& path,
                                                                  std::size_t limit = kNoReadLimit);
// Strict UTF-8 text; "stream did not contain valid UTF-8" otherwise.
std::expected<std::string, ReadFailure> read_utf8_file(const std::string& path, std::size_t limit = kNoReadLimit);

// Creates or truncates `path` (new files get `mode` less the umask) and writes every byte. Not atomic,
// not flushed, no folder created. `extra_flags` adds open flags such as O_NOFOLLOW.
std::expected<void, std::string> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                                  mode_t mode, int extra_flags = 0);
std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view text, mode_t mode,
                                                  int extra_flags = 0);

}  // namespace tiru
