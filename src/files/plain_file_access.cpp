/*
 * Reads and writes whole files as text, decoded text, JSON bytes, raw bytes or base64. The binary
 * reads share read_binary_file_impl, and the writes that take content end in
 * write_binary_file_impl, which first gives a write-protected file its owner's write bit.
 * copy_file_to works from descriptor to descriptor instead and checks both ends before it empties
 * the destination. Failures come back as message text, and no state is kept between calls.
 */
#include "files/plain_file_access.h"

#include <fcntl.h>

#include <array>
#include <cerrno>

#include "core/base64.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/whole_file.h"

namespace tiru {

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr std::size_t kProbeLimit = 500;

}  // namespace

std::expected<Bytes, std::string> read_binary_file_impl(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error().text));
  return std::move(*bytes);
}

std::expected<void, std::string> write_binary_file_impl(const std::string& path, std::span<const std::uint8_t> bytes) {
  ensure_writable(path);
  return write_whole_file(path, bytes, kNewFileMode);
}

// Stays silent on a refused path or a failed status call, since a missing file is normal here: the
// write that follows creates it.
void ensure_writable(const std::string& path) {
  if (!check_path(path)) return;
  struct stat status;
  if (sys().stat(path.c_str(), &status) != 0) return;
  // One write bit for anyone is enough to leave the mode alone, so 0464 stays, while 0444 becomes
  // 0644 below. The mask 07777 drops the file type that st_mode also carries.
  if ((status.st_mode & 0222) != 0) return;
  sys().chmod(path.c_str(), (status.st_mode & 07777) | 0200);  // a failure shows in the write that follows
}

std::expected<Utf8Text, std::string> read_text_file(const std::string& path) {
  auto text = read_utf8_file(path);
  if (!text) return std::unexpected(std::move(text.error().text));
  return Utf8Text{std::move(*text)};
}

std::expected<DecodedText, std::string> read_text_file_decoded(const std::string& path) {
  auto bytes = read_whole_file_as_string(path);
  if (!bytes) return std::unexpected(std::move(bytes.error().text));
  return decode_text_bytes(std::move(*bytes));
}

std::expected<JsonBytes, std::string> read_binary_file(const std::string& path) {
  auto bytes = read_binary_file_impl(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return JsonBytes{std::move(*bytes)};
}

std::expected<RawBody, std::string> read_file_bytes(const std::string& path) {
  auto bytes = read_binary_file_impl(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return RawBody{std::move(*bytes)};
}

std::expected<void, std::string> write_text_file(const std::string& path, const std::string& content) {
  return write_binary_file_impl(path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

std::expected<void, std::string> write_binary_file(const std::string& path, const Bytes& data) {
  return write_binary_file_impl(path, data);
}

std::expected<void, std::string> write_base64_file(const std::string& path, const std::string& data) {
  if (auto ok = check_path(path); !ok) return ok;
  // Decoded in full before the file is touched, so malformed base64 leaves the old content in
  // place.
  auto bytes = base64_decode(data);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return write_binary_file_impl(path, *bytes);
}

std::expected<void, std::string> copy_file_to(const std::string& src, const std::string& dst) {
  if (auto ok = check_path(src); !ok) return ok;
  if (auto ok = check_path(dst); !ok) return ok;

  struct stat src_status;
  auto in = open_for_reading(src, src_status);
  if (!in) return std::unexpected(std::move(in.error().text));
  // A folder would fail at its first read, after the destination was already truncated.
  if (S_ISDIR(src_status.st_mode)) return std::unexpected(system_error_text(EISDIR));

  ensure_writable(dst);
  // Opened without truncating: truncating first would empty a source that is the destination itself.
  SysFd out(sys().open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, kNewFileMode));
  // Because of the non-blocking open, a FIFO without a reader fails here with ENXIO instead of
  // waiting for one.
  if (!out) return std::unexpected(system_error_text(errno));
  struct stat dst_status;
  if (sys().fstat(out.get(), &dst_status) != 0) return std::unexpected(system_error_text(errno));
  // Device and inode identify a file whatever its path, so hard links and symbolic links to the
  // source are caught too. This must come before the truncation.
  if (dst_status.st_dev == src_status.st_dev && dst_status.st_ino == src_status.st_ino)
    return std::unexpected(std::string("source and destination are the same file"));
  // Only a regular file has old content to cut off; a pipe would refuse ftruncate.
  if (S_ISREG(dst_status.st_mode) && dst_status.st_size > 0 && sys().ftruncate(out.get(), 0) != 0)
    return std::unexpected(system_error_text(errno));

  if (auto copied = copy_to_end(in->get(), out.get()); !copied) return std::unexpected(system_error_text(copied.error()));
  // Closed by hand because some file systems report a failed write only at close.
  if (int error = out.close(); error != 0) return std::unexpected(system_error_text(error));
  return {};
}

std::vector<bool> paths_readable(const std::vector<std::string>& paths) {
  std::vector<bool> readable;
  // Paths beyond the limit get no answer at all: 700 paths give 500 results.
  const std::size_t count = std::min(paths.size(), kProbeLimit);
  readable.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = paths[i];
    // Non-blocking, so that probing a FIFO does not wait for a writer.
    SysFd fd(check_path(path) ? sys().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0) : -1);
    // Entries keep the order of the paths, so the caller can match them by index; a refused path
    // counts as unreadable without being opened.
    readable.push_back(static_cast<bool>(fd));
  }
  return readable;
}

}  // namespace tiru
