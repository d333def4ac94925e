#pragma once
// A ZIP archive built in memory whose entries are stored without compression, each with CRC-32, the format's
// earliest time (1980-01-01 00:00) and the mode of an ordinary file (0644). No ZIP64: the archive stays
// below 4 GiB and 65,535 entries, and each name below 64 KiB.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tiru {

class StoredZipWriter {
 public:
  // Errors: "ZIP entry name too long", "ZIP archive too large".
  std::expected<void, std::string> add(std::string_view name, std::span<const std::uint8_t> content);
  // The archive with its central directory. Error: "too many ZIP entries".
  std::expected<Bytes, std::string> finish() &&;

 private:
  Bytes archive_;
  Bytes directory_;
  std::size_t entries_ = 0;
};

}  // namespace tiru
