/*
 * Hashes bytes with FNV-1a while counting them, on the caller's thread or behind a future.
 */
#include "core/fingerprint.h"

#include <fmt/format.h>

#include <system_error>

namespace tiru {

void SourceFingerprinter::update(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = hash_;
  // The xor comes before the multiplication, as FNV-1a requires, and the product wraps at 32 bits.
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x01000193u;
  hash_ = hash;
  count_ += bytes.size();
}

std::string SourceFingerprinter::text() const { return fmt::format("fnv1a32:{:08x}:{}", hash_, count_); }

std::string source_bytes_fingerprint(std::span<const std::uint8_t> bytes) {
  SourceFingerprinter fingerprinter;
  fingerprinter.update(bytes);
  return fingerprinter.text();
}

std::future<std::string> source_bytes_fingerprint_beside(std::span<const std::uint8_t> bytes) {
  // Below this a thread costs more than the hash.
  constexpr std::size_t kThreadFrom = 1 << 20;
  auto fingerprint = [bytes] { return source_bytes_fingerprint(bytes); };
  if (bytes.size() >= kThreadFrom) {
    try {
      // This future's destructor waits for the thread, so dropping it early blocks until the hash
      // is done.
      return std::async(std::launch::async, fingerprint);
    } catch (const std::system_error&) {
    }
  }
  return std::async(std::launch::deferred, fingerprint);
}

}  // namespace tiru
