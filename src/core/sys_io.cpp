#include "core/sys_io.h"

#include <algorithm>
#include <cerrno>

#include "core/sys.h"

namespace tiru {

SysFd& SysFd::operator=(SysFd&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SysFd::~SysFd() { close(); }

int SysFd::close() {
  if (fd_ < 0) return 0;
  const int result = sys().close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

namespace {

template <typename Buffer>
std::expected<void, int> read_to_end_into(int fd, Buffer& out, std::size_t size_hint) {
  std::size_t filled = out.size();
  // One byte beyond the hint, so that a file of the expected size ends without growing the buffer.
  out.resize(filled + std::max<std::size_t>(size_hint + 1, 8192));
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const ssize_t got = sys().read(fd, out.data() + filled, out.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      out.resize(filled);
      return std::unexpected(error);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  out.resize(filled);
  return {};
}

}  // namespace

std::expected<void, int> read_to_end(int fd, std::string& out, std::size_t size_hint) {
  return read_to_end_into(fd, out, size_hint);
}

std::expected<void, int> read_to_end(int fd, Bytes& out, std::size_t size_hint) {
  return read_to_end_into(fd, out, size_hint);
}

std::expected<void, int> write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = sys().write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (put == 0) return std::unexpected(EIO);  // the system refused to make progress
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return {};
}

}  // namespace tiru
