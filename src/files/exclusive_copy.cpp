/*
 * Provides the three steps of a copy that replaces nothing: open and vet the source, create the
 * target, then transfer permissions and bytes. The status taken in the first step supplies the
 * mode for the last.
 */
#include "files/exclusive_copy.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <span>

#include "core/sys.h"
#include "core/whole_file.h"

namespace tiru {

std::expected<CopySource, std::string> open_copy_source(const std::string& path) {
  CopySource source;
  auto fd = open_for_reading(path, source.status);
  // Without an errno, open_for_reading refused a FIFO or a device.
  if (!fd) return std::unexpected(fd.error().error_number == 0 ? std::string(kNotARegularSource) : fd.error().text);
  if (!S_ISREG(source.status.st_mode)) return std::unexpected(std::string(kNotARegularSource));
  source.fd = std::move(*fd);
  return source;
}

std::expected<SysFd, int> create_exclusive(const std::string& path, mode_t mode) {
  // O_EXCL makes the existence check and the creation one step, so two callers cannot both get the
  // same path.
  SysFd fd(sys().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(errno);
  return fd;
}

std::expected<std::uint64_t, int> copy_file_contents(const CopySource& source, int target) {
  // fchmod ignores the umask that narrowed the mode at creation; the mask drops the setuid, setgid
  // and sticky bits.
  if (sys().fchmod(target, source.status.st_mode & 0777) != 0) return std::unexpected(errno);
  return copy_to_end(source.fd.get(), target);
}

}  // namespace tiru
