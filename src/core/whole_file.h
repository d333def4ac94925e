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

inline constexpr std::string_view kNotARegularFile = "not a regular file";

// Whether a symbolic link at the path itself is followed or refused (with ELOOP, as O_NOFOLLOW answers).
enum class Links { follow, refuse };

// Opens for reading without ever opening a FIFO, socket or device: the path is looked at first, the open does
// not block, and what was opened must be what was looked at. Anything but a regular file or a folder fails
// with kNotARegularFile and error number 0 (a folder then fails at its first read, as the system reports it).
// `status` is the opened file's; a regular file's descriptor blocks again as usual.
std::expected<SysFd, ReadFailure> open_for_reading(const std::string& path, struct stat& status,
                                                   Links links = Links::follow);
// The same, with a folder refused too.
std::expected<SysFd, ReadFailure> open_regular_file(const std::string& path, struct stat& status);

// With a `limit`, a file of more bytes fails with EFBIG, found from its size before anything is read where the
// size shows it, and never by reading more than limit + 1 bytes.
inline constexpr std::size_t kNoReadLimit = SIZE_MAX;
std::expected<Bytes, ReadFailure> read_whole_file(const std::string& path, std::size_t limit = kNoReadLimit);
// The same, with a folder refused as not a regular file.
std::expected<Bytes, ReadFailure> read_regular_file(const std::string& path, std::size_t limit = kNoReadLimit,
                                                    Links links = Links::follow);
// The same bytes in a string, for text; no encoding check.
std::expected<std::string, ReadFailure> read_whole_file_as_string(const std::string& path,
                                                                  std::size_t limit = kNoReadLimit);
// Strict UTF-8 text; "stream did not contain valid UTF-8" otherwise.
std::expected<std::string, ReadFailure> read_utf8_file(const std::string& path, std::size_t limit = kNoReadLimit,
                                                       Links links = Links::follow);

// Creates or truncates `path` (new files get `mode` less the umask) and writes every byte. Not atomic,
// not flushed, no folder created. `extra_flags` adds open flags such as O_NOFOLLOW.
std::expected<void, std::string> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                                  mode_t mode, int extra_flags = 0);
std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view text, mode_t mode,
                                                  int extra_flags = 0);

}  // namespace tiru
