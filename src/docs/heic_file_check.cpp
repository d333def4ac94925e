/*
 * Screens image paths before a decoder is started. The extension is judged from the text of the
 * path alone, while check_file goes to the disk and answers with a failure code, or none when the
 * file passes.
 */
#include "docs/heic_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_io.h"
#include "core/utf8.h"

namespace tiru::image_file {

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// intact.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::optional<std::string> extension(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // In ".." the last dot is at index 1, so the leading-dot test below would not catch it. A name
  // such as "photo." does pass, with an empty extension.
  if (name == "..") return std::nullopt;
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return std::nullopt;
  return ascii_lower(ext);
}

namespace {
// Reads exactly `size` bytes; false on a short file or a failed read.
bool read_exactly(int fd, char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = sys().read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

std::optional<std::string> check_file(const std::string& path, bool want_ftyp) {
  struct stat st {};
  if (sys().stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "read-failed";
  if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes) return "image-too-large";
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO by now.
  SysFd fd(sys().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd) return "read-failed";
  std::array<char, 12> header{};
  if (!read_exactly(fd.get(), header.data(), header.size())) return "decode-failed";
  // A HEIF file begins with a 4-byte box size followed by the box type, hence the comparison at
  // byte 4.
  if (want_ftyp && std::memcmp(header.data() + 4, "ftyp", 4) != 0) return "decode-failed";
  return std::nullopt;
}

}  // namespace tiru::image_file
