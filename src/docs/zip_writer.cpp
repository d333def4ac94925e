/*
 * Builds the archive in two buffers that grow side by side: each added entry appends its header,
 * name and content to one, and its directory record to the other. Finishing joins the two and
 * appends the end record that lets a reader find the directory. An entry is checked before
 * anything is appended, so a refused one leaves both buffers unchanged. Finishing moves the
 * archive buffer out, so the writer is spent afterwards.
 */
#include "docs/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tiru {

namespace {

constexpr std::uint16_t kVersionNeeded = 10;               // stored entries
constexpr std::uint16_t kVersionMadeBy = 3 << 8 | 20;      // Unix, format 2.0
constexpr std::uint16_t kUtf8Name = 1 << 11;
// Year since 1980 from bit 9, month from bit 5, day in the low five bits: 0, 1 and 1 give 33.
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01; the time is 00:00:00
// The Unix mode sits in the upper 16 bits, which readers interpret by the Unix host in
// kVersionMadeBy.
constexpr std::uint32_t kRegularFile0644 = 0100644u << 16;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, as ZIP is little-endian whatever the host: 0x04034b50 becomes 50 4b 03 04.
void put32(Bytes& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

void put_bytes(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<void, std::string> StoredZipWriter::add(std::string_view name, std::span<const std::uint8_t> content) {
  if (name.size() > std::numeric_limits<std::uint16_t>::max()) return std::unexpected(std::string("ZIP entry name too long"));
  const std::uint64_t offset = archive_.size();
  // 30 is the local header's fixed size: a 5-byte name with 10 bytes of content needs 45. Passing
  // this check is what makes the 32-bit casts of size and offset below lossless.
  if (offset + 30 + name.size() + content.size() > kMax32) return std::unexpected(std::string("ZIP archive too large"));

  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  // Steps of 1 GiB fit zlib's length type: 2.5 GiB takes three calls. Empty content skips the loop
  // and keeps the initial CRC, 0.
  for (std::size_t done = 0; done < content.size();) {  // zlib takes at most 4 GiB a call
    const auto step = static_cast<uInt>(std::min<std::size_t>(content.size() - done, 1u << 30));
    crc = static_cast<std::uint32_t>(crc32(crc, content.data() + done, step));
    done += step;
  }
  const bool ascii = std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::uint16_t flags = ascii ? 0 : kUtf8Name;
  const auto size = static_cast<std::uint32_t>(content.size());
  const auto name_length = static_cast<std::uint16_t>(name.size());

  put32(archive_, 0x04034b50);  // local file header
  put16(archive_, kVersionNeeded);
  put16(archive_, flags);
  put16(archive_, 0);  // stored
  put16(archive_, 0);  // time
  put16(archive_, kDosDate1980);
  put32(archive_, crc);
  put32(archive_, size);  // compressed
  put32(archive_, size);  // uncompressed
  put16(archive_, name_length);
  put16(archive_, 0);  // no extra field
  put_bytes(archive_, as_bytes(name));
  put_bytes(archive_, content);

  // Flags, CRC and sizes must repeat the local header's values, since readers may compare the two.
  put32(directory_, 0x02014b50);  // central directory header
  put16(directory_, kVersionMadeBy);
  put16(directory_, kVersionNeeded);
  put16(directory_, flags);
  put16(directory_, 0);
  put16(directory_, 0);
  put16(directory_, kDosDate1980);
  put32(directory_, crc);
  put32(directory_, size);
  put32(directory_, size);
  put16(directory_, name_length);
  put16(directory_, 0);  // extra field
  put16(directory_, 0);  // comment
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  put32(directory_, kRegularFile0644);
  // Taken before the local header was appended, so it points at that header's signature.
  put32(directory_, static_cast<std::uint32_t>(offset));
  put_bytes(directory_, as_bytes(name));
  ++entries_;
  return {};
}

std::expected<Bytes, std::string> StoredZipWriter::finish() && {
  if (entries_ > std::numeric_limits<std::uint16_t>::max()) return std::unexpected(std::string("too many ZIP entries"));
  const std::uint64_t directory_offset = archive_.size();
  // The directory comes on top of what add measured, so the total is checked again.
  if (directory_offset + directory_.size() > kMax32) return std::unexpected(std::string("ZIP archive too large"));
  Bytes out = std::move(archive_);
  out.reserve(out.size() + directory_.size() + 22);
  put_bytes(out, directory_);
  const auto count = static_cast<std::uint16_t>(entries_);
  put32(out, 0x06054b50);  // end of central directory
  put16(out, 0);
  put16(out, 0);
  // Entries on this disk, then in the whole archive; equal because there is one disk.
  put16(out, count);
  put16(out, count);
  put32(out, static_cast<std::uint32_t>(directory_.size()));
  put32(out, static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);  // no comment
  return out;
}

}  // namespace tiru
