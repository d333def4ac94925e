#include "docs/zip_reader.h"

#include <algorithm>

namespace tiru {

namespace {

std::string error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::expected<ZipReader, std::string> ZipReader::open(SysFd fd) {
  int code = 0;
  zip_t* archive = zip_fdopen(fd.get(), ZIP_RDONLY, &code);
  if (!archive) return std::unexpected(error_text(code));
  fd.release();  // libzip closes it with the archive
  return ZipReader(archive);
}

std::string ZipReader::last_error() const { return zip_error_strerror(zip_get_error(archive_.get())); }

std::uint64_t ZipReader::entry_count() const {
  return static_cast<std::uint64_t>(zip_get_num_entries(archive_.get(), 0));
}

std::expected<ZipReader::EntryInfo, std::string> ZipReader::info(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), index, 0, &stat) != 0) return std::unexpected(last_error());
  if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) return std::unexpected(error_text(ZIP_ER_INCONS));
  return EntryInfo{stat.name, stat.size};
}

std::expected<std::uint64_t, std::string> ZipReader::locate(std::string_view name) const {
  // libzip takes a C string: a name with a NUL in it would be cut short and match another entry.
  if (name.find('\0') != std::string_view::npos) return std::unexpected(error_text(ZIP_ER_NOENT));
  const zip_int64_t index = zip_name_locate(archive_.get(), std::string(name).c_str(), 0);
  if (index < 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(index);
}

std::expected<ZipReader::Entry, std::string> ZipReader::open_entry(std::uint64_t index) const {
  auto entry_info = info(index);
  if (!entry_info) return std::unexpected(std::move(entry_info.error()));
  zip_file_t* file = zip_fopen_index(archive_.get(), index, 0);
  if (!file) return std::unexpected(last_error());
  return Entry(file, entry_info->declared_size);
}

std::expected<Bytes, std::string> ZipReader::Entry::read_at_most(std::size_t limit) {
  // Room for one byte beyond the declared size, which shows an entry that inflates beyond it.
  Bytes out(static_cast<std::size_t>(std::min<std::uint64_t>(declared_size_, limit)) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == out.size()) {
      if (filled > limit) break;
      out.resize(std::min(limit + 1, std::max<std::size_t>(out.size() * 2, 65536)));
    }
    const zip_int64_t got = zip_fread(file_.get(), out.data() + filled, out.size() - filled);
    if (got < 0) return std::unexpected(std::string(zip_error_strerror(zip_file_get_error(file_.get()))));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  out.resize(filled);
  // libzip checks the CRC at the end but not the size: an entry may inflate far beyond what it declares.
  if (filled <= limit && filled != declared_size_) return std::unexpected(error_text(ZIP_ER_INCONS));
  return out;
}

}  // namespace tiru
