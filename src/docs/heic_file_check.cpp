#include "docs/heic_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "core/utf8.h"

namespace tiru::image_file {

std::optional<std::string> extension(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return std::nullopt;
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return std::nullopt;
  std::string lower(ext);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

namespace {
// Reads exactly `out.size()` bytes; false on a short file or a failed read.
bool read_exactly(int fd, std::span<char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

std::optional<std::string> check_file(const std::string& path, bool want_ftyp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "read-failed";
  if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes) return "image-too-large";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "read-failed";
  std::array<char, 12> header{};
  bool complete = read_exactly(fd, header);
  ::close(fd);
  if (!complete) return "decode-failed";
  if (want_ftyp && std::memcmp(header.data() + 4, "ftyp", 4) != 0) return "decode-failed";
  return std::nullopt;
}

}  // namespace tiru::image_file
