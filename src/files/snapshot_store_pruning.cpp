// Keeping the store within its bounds: age, count per file, total size.
#include <algorithm>
#include <cerrno>
#include <tuple>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "files/dir_reader.h"
#include "files/snapshot_store.h"

namespace tiru {

namespace {

// The per-file folders of the store in byte order of their names; none when there is no store yet.
std::expected<std::vector<std::string>, std::string> snapshot_folders(const std::string& root) {
  auto reader = DirReader::open(root, false);
  if (!reader) {
    if (reader.error() == ENOENT) return std::vector<std::string>{};
    return std::unexpected("VERSION_PRUNE_LIST:" + system_error_text(reader.error()));
  }
  std::vector<std::string> names;
  while (const dirent* entry = reader->next()) {
    bool is_dir = entry->d_type == DT_DIR;
    struct statx status;
    if (entry->d_type == DT_UNKNOWN) is_dir = reader->status(entry->d_name, status) && S_ISDIR(status.stx_mode);
    if (is_dir) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> folders;
  for (const auto& name : names) folders.push_back(join_path(root, name));
  return folders;
}

std::expected<void, std::string> remove_snapshot(const std::string& path, std::string_view code) {
  if (sys().unlink(path.c_str()) != 0) return std::unexpected(std::string(code) + system_error_text(errno));
  return {};
}

// What is left of one folder's snapshots, in listing order.
struct FolderLeft {
  std::string folder;
  std::vector<FileVersionEntry> entries;
};

// Expiry by age, then the count per file, in one folder.
std::expected<FolderLeft, std::string> prune_folder(const std::string& folder, std::uint64_t cutoff_ms,
                                                    const std::string& keep) {
  auto listed = list_versions_in_folder(folder);
  if (!listed) return std::unexpected(std::move(listed.error()));
  bool expired_any = false;
  for (const auto& entry : *listed) {
    const std::string path = join_path(folder, entry.id);
    if (entry.created_at_ms >= cutoff_ms || path == keep) continue;
    if (auto removed = remove_snapshot(path, "VERSION_PRUNE_EXPIRED:"); !removed) return std::unexpected(removed.error());
    expired_any = true;
  }
  if (expired_any) {
    listed = list_versions_in_folder(folder);
    if (!listed) return std::unexpected(std::move(listed.error()));
  }
  // The snapshot being kept takes one of the places, whatever its age among the others.
  const bool holds_keep = std::any_of(listed->begin(), listed->end(),
                                      [&](const FileVersionEntry& e) { return join_path(folder, e.id) == keep; });
  const std::size_t room = kSnapshotsPerFile - (holds_keep ? 1 : 0);
  FolderLeft left{folder, {}};
  std::size_t kept = 0;
  for (auto& entry : *listed) {
    const std::string path = join_path(folder, entry.id);
    if (path != keep && kept++ >= room) {
      if (auto removed = remove_snapshot(path, "VERSION_PRUNE_PER_FILE:"); !removed) return std::unexpected(removed.error());
      continue;
    }
    left.entries.push_back(std::move(entry));
  }
  return left;
}

struct Sized {
  std::uint64_t created_at_ms;
  std::string path;
  std::uint64_t size;
};

// The oldest snapshots of the whole store go while it holds more than its cap.
std::expected<void, std::string> prune_total(const std::vector<FolderLeft>& folders, const std::string& keep) {
  std::vector<Sized> all;
  std::uint64_t total = 0;
  for (const auto& [folder, entries] : folders) {
    for (const auto& entry : entries) {
      all.push_back({entry.created_at_ms, join_path(folder, entry.id), entry.size});
      total += entry.size;
    }
  }
  std::sort(all.begin(), all.end(), [](const Sized& a, const Sized& b) {
    return std::tie(a.created_at_ms, a.path) < std::tie(b.created_at_ms, b.path);
  });
  for (const auto& snapshot : all) {
    if (total <= kSnapshotStoreCap) break;
    if (snapshot.path == keep) continue;
    if (auto removed = remove_snapshot(snapshot.path, "VERSION_PRUNE_GLOBAL:"); !removed) return removed;
    total -= std::min(total, snapshot.size);
  }
  return {};
}

}  // namespace

std::expected<void, std::string> prune_versions(const std::string& root, std::uint64_t now_ms, const std::string& keep) {
  auto folders = snapshot_folders(root);
  if (!folders) return std::unexpected(std::move(folders.error()));
  const std::uint64_t cutoff_ms = now_ms > kSnapshotMaxAgeMs ? now_ms - kSnapshotMaxAgeMs : 0;
  // What the per-file passes leave is what the total counts: they know every snapshot they removed.
  std::vector<FolderLeft> left;
  for (const auto& folder : *folders) {
    auto pruned = prune_folder(folder, cutoff_ms, keep);
    if (!pruned) return std::unexpected(std::move(pruned.error()));
    left.push_back(std::move(*pruned));
  }
  return prune_total(left, keep);
}

}  // namespace tiru
