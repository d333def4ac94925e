#include "core/fingerprint.h"

#include <fmt/format.h>

namespace tiru {

void SourceFingerprinter::update(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = hash_;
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

}  // namespace tiru
