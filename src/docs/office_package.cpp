/*
 * Builds a skeleton of an Office package, a ZIP in which the pictures are empty, and remembers
 * which paths got one. index opens the package through archive, walks the entries in order and
 * adds them to a StoredZipWriter, while MetadataBudget limits what is unpacked. A finished
 * skeleton puts the path into INDEXED, guarded by INDEXED_LOCK; was_indexed reads that set so that
 * media can refuse other paths.
 */
#include "docs/office_package.h"

#include <mutex>
#include <unordered_set>

#include "core/paths.h"
#include "core/whole_file.h"
#include "docs/heic_file_check.h"
#include "docs/zip_writer.h"

namespace tiru::office_package {

namespace {

bool is_folder(std::string_view name) { return name.ends_with('/') || name.ends_with('\\'); }

// Non-picture parts: each declared and actually read size within the per-part limit, and their sum within
// the metadata limit whatever the entries declare.
class MetadataBudget {
 public:
  // Called before a part is unpacked, so an entry that declares too much costs no unpacking. The
  // limits are inclusive: four parts of 67108864 bytes reach 268435456 and pass, one more byte
  // fails.
  std::expected<void, std::string> declare(const ZipReader::EntryInfo& entry) {
    if (entry.declared_size > kPartLimit) return std::unexpected("Office metadata part too large: " + entry.name);
    declared_ += entry.declared_size;
    if (declared_ > kMetadataLimit) return std::unexpected(std::string("Office metadata expands beyond the safe limit"));
    return {};
  }
  // Counts the bytes that came out, since the declared size is only the archive's own claim.
  std::expected<void, std::string> read(std::size_t bytes) {
    if (bytes > kPartLimit) return std::unexpected(std::string("Office metadata expands beyond the per-part limit"));
    read_ += bytes;
    if (read_ > kMetadataLimit) return std::unexpected(std::string("Office metadata expands beyond the safe limit"));
    return {};
  }

 private:
  std::uint64_t declared_ = 0;
  std::uint64_t read_ = 0;
};

// Paths whose skeleton was answered in this run.
std::mutex INDEXED_LOCK;
// Paths are never removed, so one stays in the set even if a later index of it fails.
std::unordered_set<std::string> INDEXED;

}  // namespace

bool was_indexed(const std::string& path) {
  std::lock_guard lock(INDEXED_LOCK);
  return INDEXED.contains(path);
}

bool is_media_part(std::string_view entry_name) {
  return entry_name.starts_with("word/media/") || entry_name.starts_with("xl/media/");
}

std::expected<ZipReader, std::string> archive(const std::string& path) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  const auto extension = image_file::extension(path);
  if (!extension || (*extension != "docx" && *extension != "xlsx" && *extension != "xlsm"))
    return std::unexpected(std::string("not an OOXML document"));
  struct stat status;
  auto fd = open_regular_file(path, status);
  if (!fd) return std::unexpected(std::move(fd.error().text));
  return ZipReader::open(std::move(*fd));
}

std::expected<Bytes, std::string> index(const std::string& path) {
  auto package = archive(path);
  if (!package) return std::unexpected(std::move(package.error()));
  const std::uint64_t count = package->entry_count();
  if (count > kMaxEntries) return std::unexpected(std::string("too many Office parts"));

  StoredZipWriter skeleton;
  MetadataBudget budget;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto info = package->info(i);
    if (!info) return std::unexpected(std::move(info.error()));
    // Opened before the kind of entry is looked at, so a folder or picture that cannot be opened
    // fails the whole index too.
    auto entry = package->open_entry(i);
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (is_folder(info->name)) continue;
    if (is_media_part(info->name)) {
      // The name is kept without content, so the picture stays listed; it is not unpacked here and
      // does not count towards the budget.
      if (auto added = skeleton.add(info->name, {}); !added) return std::unexpected(std::move(added.error()));
      continue;
    }
    if (auto ok = budget.declare(*info); !ok) return std::unexpected(std::move(ok.error()));
    auto content = entry->read_at_most(kPartLimit);
    if (!content) return std::unexpected(std::move(content.error()));
    if (auto ok = budget.read(content->size()); !ok) return std::unexpected(std::move(ok.error()));
    if (auto added = skeleton.add(info->name, *content); !added) return std::unexpected(std::move(added.error()));
  }
  auto finished = std::move(skeleton).finish();
  if (finished) {
    // Only a finished skeleton registers the path, and exactly as given: another spelling of the
    // same file does not count as indexed.
    std::lock_guard lock(INDEXED_LOCK);
    INDEXED.insert(path);
  }
  return finished;
}

std::expected<RawBody, std::string> read_office_index(const std::string& path) {
  auto skeleton = index(path);
  if (!skeleton) return std::unexpected(std::move(skeleton.error()));
  return RawBody{std::move(*skeleton)};
}

}  // namespace tiru::office_package
