#pragma once
// Loops over the seam that every reader and writer of whole files needs.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include "core/bytes.h"

namespace tiru {

// A descriptor that came from the seam and is closed through it.
class SysFd {
 public:
  SysFd() = default;
  explicit SysFd(int fd) : fd_(fd) {}
  SysFd(SysFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  SysFd& operator=(SysFd&& other) noexcept;
  ~SysFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes now; the errno of a failed close, else 0.
  int close();

 private:
  int fd_ = -1;
};

// Appends everything up to the end of the file to `out`; retries interrupted reads. The error is an errno.
std::expected<void, int> read_to_end(int fd, std::string& out, std::size_t size_hint = 0);
std::expected<void, int> read_to_end(int fd, Bytes& out, std::size_t size_hint = 0);

// As read_to_end, but stops once more than `limit` bytes have arrived: `out` then holds exactly limit + 1 new
// bytes, which tells the caller that there is more without reading it all.
std::expected<void, int> read_at_most(int fd, std::string& out, std::size_t limit, std::size_t size_hint = 0);
std::expected<void, int> read_at_most(int fd, Bytes& out, std::size_t limit, std::size_t size_hint = 0);

// Writes every byte; retries interrupted and short writes. The error is an errno.
std::expected<void, int> write_all(int fd, std::span<const std::uint8_t> bytes);

// Copies everything from the current position of `from` to its end into `to`; answers the byte count.
std::expected<std::uint64_t, int> copy_to_end(int from, int to);

}  // namespace tiru
