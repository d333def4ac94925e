/*
 * Reads and writes whole files, reporting failures as text, with an error number on the reading
 * side. The whole-file readers share read_whole, which has open_for_reading look at the path, open
 * it and confirm that both saw the same file, then reads up to a limit. The status filled in by
 * the open decides whether the file is accepted and how much room to reserve.
 */
#include "core/whole_file.h"

#include <fcntl.h>

#include <cerrno>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/text_decoding.h"
#include "core/utf8.h"

namespace tiru {

namespace {

ReadFailure system_failure(int error_number) { return {error_number, system_error_text(error_number)}; }
// Error number 0 marks a refusal decided here and not by a system call.
ReadFailure not_regular() { return {0, std::string(kNotARegularFile)}; }

template <typename Buffer>
std::expected<Buffer, ReadFailure> read_whole(const std::string& path, std::size_t limit, bool regular_only = false,
                                              Links links = Links::follow) {
  struct stat status;
  auto fd = open_for_reading(path, status, links);
  // fd is tested first because status may be unset when the open failed.
  if (fd && regular_only && !S_ISREG(status.st_mode)) return std::unexpected(not_regular());
  if (!fd) return std::unexpected(std::move(fd.error()));
  // Only a regular file's size tells how much to expect. A directory passes open_for_reading,
  // counts as 0 here and gets its error from the read.
  const std::size_t size = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
  if (size > limit) return std::unexpected(system_failure(EFBIG));
  Buffer out;
  auto read = read_at_most(fd->get(), out, limit, size);
  if (!read) return std::unexpected(system_failure(read.error()));
  // read_at_most stops at limit + 1 bytes, so with a limit of 10 an eleventh byte makes the size
  // 11 and is refused.
  if (out.size() > limit) return std::unexpected(system_failure(EFBIG));  // it grew while being read
  return out;
}

}  // namespace

std::expected<SysFd, ReadFailure> open_for_reading(const std::string& path, struct stat& status, Links links) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ReadFailure{0, ok.error()});
  const bool follow = links == Links::follow;
  // Looked at before opening: opening a device can itself act on it, and a FIFO could wait for ever.
  struct stat seen;
  if ((follow ? sys().stat(path.c_str(), &seen) : sys().lstat(path.c_str(), &seen)) != 0)
    return std::unexpected(system_failure(errno));
  // Reached only after lstat, since stat resolves links. ELOOP is also what open with O_NOFOLLOW
  // reports for a link.
  if (S_ISLNK(seen.st_mode)) return std::unexpected(system_failure(ELOOP));
  if (!S_ISREG(seen.st_mode) && !S_ISDIR(seen.st_mode)) return std::unexpected(not_regular());
  const int no_follow = follow ? 0 : O_NOFOLLOW;
  // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the look; O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  SysFd fd(sys().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | no_follow, 0));
  if (!fd) return std::unexpected(system_failure(errno));
  // fstat describes the file actually held, whatever the path names by now, and this is the status
  // the caller receives.
  if (sys().fstat(fd.get(), &status) != 0) return std::unexpected(system_failure(errno));
  // Something else took the name between the look and the open.
  if (status.st_dev != seen.st_dev || status.st_ino != seen.st_ino || (status.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
    return std::unexpected(not_regular());
  if (S_ISREG(status.st_mode)) {
    // Non-blocking mode was wanted only for the open. The current flags are read first so that
    // clearing this one leaves the others as they were.
    const int flags = sys().fcntl(fd.get(), F_GETFL, 0);
    if (flags < 0 || sys().fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
      return std::unexpected(system_failure(errno));
  }
  return fd;
}

std::expected<SysFd, ReadFailure> open_regular_file(const std::string& path, struct stat& status) {
  auto fd = open_for_reading(path, status);
  if (fd && !S_ISREG(status.st_mode)) return std::unexpected(not_regular());
  return fd;
}

std::expected<Bytes, ReadFailure> read_whole_file(const std::string& path, std::size_t limit) {
  return read_whole<Bytes>(path, limit);
}

std::expected<Bytes, ReadFailure> read_regular_file(const std::string& path, std::size_t limit, Links links) {
  return read_whole<Bytes>(path, limit, true, links);
}

std::expected<std::string, ReadFailure> read_whole_file_as_string(const std::string& path, std::size_t limit) {
  return read_whole<std::string>(path, limit);
}

std::expected<std::string, ReadFailure> read_utf8_file(const std::string& path, std::size_t limit, Links links) {
  auto text = read_whole<std::string>(path, limit, false, links);
  // The check runs on the complete content, so a sequence cut off at the end of the file is
  // refused too.
  if (text && !is_valid_utf8(*text)) return std::unexpected(ReadFailure{0, kNotUtf8Text});
  return text;
}

// extra_flags is added to the open flags; O_EXCL, for example, turns an existing file into an
// error. mode matters only when the file is created.
std::expected<void, std::string> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                                  mode_t mode, int extra_flags) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  // Non-blocking, so that a FIFO without a reader fails instead of holding the caller.
  SysFd fd(sys().open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | extra_flags, mode));
  if (!fd) return std::unexpected(system_error_text(errno));
  // O_TRUNC has already emptied the file, so after a failure here it holds only what was written
  // so far.
  if (auto written = write_all(fd.get(), bytes); !written) return std::unexpected(system_error_text(written.error()));
  // Closed explicitly because some file systems report a failed write only at close, and the
  // destructor would drop that error.
  if (int error = fd.close(); error != 0) return std::unexpected(system_error_text(error));
  return {};
}

std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view text, mode_t mode,
                                                  int extra_flags) {
  return write_whole_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), mode,
                          extra_flags);
}

}  // namespace tiru
