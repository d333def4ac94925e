#pragma once
// SourceFingerprint: "fnv1a32:" + the FNV-1a 32-bit hash as 8 lower-case hex digits + ":" + the byte count.
#include <cstdint>
#include <future>
#include <span>
#include <string>

namespace tiru {

// Streaming form: feed the bytes in order, in chunks of any size; the text is the same as for the whole.
class SourceFingerprinter {
 public:
  void update(std::span<const std::uint8_t> bytes);
  std::string text() const;

 private:
  std::uint32_t hash_ = 0x811C9DC5u;
  std::uint64_t count_ = 0;
};

std::string source_bytes_fingerprint(std::span<const std::uint8_t> bytes);

// The fingerprint computed on a thread of its own while the caller goes on (inline, when asked for, for
// small content or where no thread can be started). The bytes must outlive the answer.
std::future<std::string> source_bytes_fingerprint_beside(std::span<const std::uint8_t> bytes);

}  // namespace tiru
