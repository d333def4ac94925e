#pragma once
// Reading ZIP archives through libzip, with CRC-32 checked at the end of every entry. Error texts are libzip's.
#include <zip.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/sys_io.h"

namespace tiru {

class ZipReader {
 public:
  struct EntryInfo {
    std::string name;
    std::uint64_t declared_size;  // uncompressed, as the central directory says
  };

  // One entry opened for reading.
  class Entry {
   public:
    // The content when it holds at most `limit` bytes; limit + 1 bytes when it holds more, so that the caller
    // sees an entry that inflates beyond the limit without inflating all of it. An entry whose content ends
    // at another size than it declares, or whose CRC differs, fails as inconsistent.
    std::expected<Bytes, std::string> read_at_most(std::size_t limit);

   private:
    friend class ZipReader;
    Entry(zip_file_t* file, std::uint64_t declared_size) : file_(file, &zip_fclose), declared_size_(declared_size) {}
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file_;
    std::uint64_t declared_size_;
  };

  // Reads the central directory of the open file; takes over the descriptor.
  static std::expected<ZipReader, std::string> open(SysFd fd);

  std::uint64_t entry_count() const;
  std::expected<EntryInfo, std::string> info(std::uint64_t index) const;
  // The index of the entry with exactly this name.
  std::expected<std::uint64_t, std::string> locate(std::string_view name) const;
  std::expected<Entry, std::string> open_entry(std::uint64_t index) const;

 private:
  explicit ZipReader(zip_t* archive) : archive_(archive, &zip_discard) {}
  std::string last_error() const;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive_;
};

}  // namespace tiru
