#include "files/file_comparison.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/fingerprint.h"
#include "core/sys.h"
#include "core/sys_error.h"

namespace tiru {

namespace {
constexpr std::size_t kPieceBytes = 64 * 1024;
}  // namespace

std::expected<std::optional<std::string>, ReadFailure> compare_file_with(const std::string& path,
                                                                         std::span<const std::uint8_t> expected) {
  struct stat status;
  auto fd = open_for_reading(path, status);
  if (!fd) return std::unexpected(std::move(fd.error()));

  std::array<std::uint8_t, kPieceBytes> piece;
  std::size_t equal_so_far = 0;
  // Set from the first difference on: the file's fingerprint is wanted then, so the rest is still read.
  std::optional<SourceFingerprinter> differing;
  for (;;) {
    const ssize_t got = sys().read(fd->get(), piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      return std::unexpected(ReadFailure{error, system_error_text(error)});
    }
    if (got == 0) break;
    const std::span<const std::uint8_t> read(piece.data(), static_cast<std::size_t>(got));
    if (!differing) {
      const auto rest = expected.subspan(equal_so_far);
      if (rest.size() >= read.size() && std::memcmp(rest.data(), read.data(), read.size()) == 0) {
        equal_so_far += read.size();
        continue;
      }
      differing.emplace();
      differing->update(expected.first(equal_so_far));  // what the file held up to here
    }
    differing->update(read);
  }
  if (!differing && equal_so_far == expected.size()) return std::nullopt;
  if (!differing) {  // the file is a beginning of the expected content
    differing.emplace();
    differing->update(expected.first(equal_so_far));
  }
  return differing->text();
}

}  // namespace tiru
