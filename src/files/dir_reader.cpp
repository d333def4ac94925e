/*
 * Lists one folder through a directory stream and queries its entries relative to the same
 * descriptor. The descriptor is opened first, with the link policy in its flags, then handed to
 * the stream, so entries and their status come from the same opened folder.
 */
#include "files/dir_reader.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "core/sys.h"
#include "core/sys_io.h"

namespace tiru {

std::expected<DirReader, int> DirReader::open(const std::string& path, bool no_follow) {
  SysFd fd(sys().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0), 0));
  if (!fd) return std::unexpected(errno);
  DIR* dir = sys().fdopendir(fd.get());
  if (!dir) return std::unexpected(errno);
  return DirReader(dir, fd.release());  // the DIR owns the descriptor now
}

// The moved-from reader keeps a null dir_, so the stream is closed once.
DirReader::DirReader(DirReader&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)), fd_(other.fd_) {}

DirReader::~DirReader() {
  if (dir_) sys().closedir(dir_);
}

const dirent* DirReader::next() {
  for (;;) {
    // readdir answers null both at the end and on failure; clearing errno first keeps an old error
    // from looking like a new one.
    errno = 0;
    const dirent* entry = sys().readdir(dir_);
    if (!entry) return nullptr;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return entry;
  }
}

bool DirReader::status(const char* name, struct statx& out) const {
  return sys().statx(fd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                     STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &out) == 0;
}

}  // namespace tiru
