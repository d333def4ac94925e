#include "core/sys_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/fresh_memory.h"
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

// Grows the buffer to `size` for the reads to fill: a string without zero-filling it first; a vector
// cannot skip that, but its pages are in place by then, so the fill is a plain memory pass.
void grow_for_reading(std::string& out, std::size_t size) {
  // Not the callback's size argument: this library passes the grown capacity there.
  out.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
}
void grow_for_reading(Bytes& out, std::size_t size) { out.resize(size); }

template <typename Buffer>
void make_room(Buffer& out, std::size_t size) {
  const std::size_t old_size = out.size();
  if (size > out.capacity()) {
    out.reserve(size);
    prefault_fresh_memory(out.data() + old_size, out.capacity() - old_size);
  }
  grow_for_reading(out, size);
}

template <typename Buffer>
std::expected<void, int> read_into(int fd, Buffer& out, std::size_t limit, std::size_t size_hint) {
  const std::size_t start = out.size();
  std::size_t filled = start;
  const std::size_t cap = limit == SIZE_MAX ? SIZE_MAX : limit + 1;
  // One byte beyond the hint, so that a file of the expected size ends without growing the buffer.
  make_room(out, filled + std::min(cap, std::max<std::size_t>(size_hint + 1, 8192)));
  while (filled - start < cap) {
    if (filled == out.size()) make_room(out, start + std::min(cap, (out.size() - start) * 2));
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
  return read_into(fd, out, SIZE_MAX, size_hint);
}

std::expected<void, int> read_to_end(int fd, Bytes& out, std::size_t size_hint) {
  return read_into(fd, out, SIZE_MAX, size_hint);
}

std::expected<void, int> read_at_most(int fd, std::string& out, std::size_t limit, std::size_t size_hint) {
  return read_into(fd, out, limit, size_hint);
}

std::expected<void, int> read_at_most(int fd, Bytes& out, std::size_t limit, std::size_t size_hint) {
  return read_into(fd, out, limit, size_hint);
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

std::expected<std::uint64_t, int> copy_to_end(int from, int to) {
  std::array<std::uint8_t, 64 * 1024> buffer;
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t got = sys().read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) return copied;
    if (auto written = write_all(to, std::span(buffer.data(), static_cast<std::size_t>(got))); !written)
      return std::unexpected(written.error());
    copied += static_cast<std::uint64_t>(got);
  }
}

}  // namespace tiru
