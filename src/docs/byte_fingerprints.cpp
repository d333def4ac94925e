/*
 * Fingerprints a file by passing it piece by piece through one fixed buffer, so memory use does
 * not grow with the file's size.
 */
#include "docs/byte_fingerprints.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "core/fingerprint.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"

namespace tiru {

namespace {

std::expected<std::string, std::string> streamed_fingerprint(const std::string& path) {
  struct stat status;
  // A folder can get past this open; its error then comes from the first read below.
  auto fd = open_for_reading(path, status);
  if (!fd) return std::unexpected(std::move(fd.error().text));
  SourceFingerprinter fingerprint;
  std::array<std::uint8_t, kFingerprintBuffer> buffer{};
  for (;;) {
    const ssize_t got = sys().read(fd->get(), buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(system_error_text(errno));  // never a partial fingerprint
    if (got == 0) break;
    // A read may fill only part of the buffer, so just the `got` bytes count; the rest may be left
    // over from the previous round.
    fingerprint.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
  }
  return fingerprint.text();
}

}  // namespace

std::expected<std::string, std::string> pdf_source_fingerprint_impl(const std::string& path) {
  return streamed_fingerprint(path);
}

std::expected<std::string, std::string> binary_source_fingerprint_impl(const std::string& path) {
  return streamed_fingerprint(path);
}

}  // namespace tiru
