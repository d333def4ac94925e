// Byte ranges of a package file, for reading a large package in pieces.
#include <cerrno>
#include <cstdint>
#include <limits>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"
#include "docs/office_package.h"

namespace tiru::office_package {

std::expected<RawBody, std::string> read_office_range(const std::string& path, std::uint64_t offset,
                                                      std::uint64_t length) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  if (length > kRangeLimit) return std::unexpected(std::string("Office read chunk too large"));
  struct stat status;
  auto fd = open_for_reading(path, status);
  if (!fd) return std::unexpected(std::move(fd.error().text));
  // An offset beyond what the system can seek to fails as the seek would.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    return std::unexpected(system_error_text(EINVAL));

  Bytes bytes(length);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = sys().pread(fd->get(), bytes.data() + filled, bytes.size() - filled,
                                    static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    if (got == 0) return std::unexpected(std::string("failed to fill whole buffer"));
    filled += static_cast<std::size_t>(got);
  }
  return RawBody{std::move(bytes)};
}

}  // namespace tiru::office_package
