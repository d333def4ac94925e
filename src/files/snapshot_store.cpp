/*
 * Keeps old file contents as snapshots and serves them back. write_snapshot_file publishes a
 * version, prunes the store and confirms that the new version is still there, all under one
 * process-wide lock. The commands find the store through snapshot_root, and the reading and
 * deleting ones use a version id only after validated_version_path has found it in the file's
 * listing. System errors come back as a code such as "VERSION_DELETE:" followed by the system's
 * text.
 */
#include "files/snapshot_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "core/create_dir_all.h"
#include "core/durable_file.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"

namespace tiru {

namespace {

std::unexpected<std::string> failure(std::string_view code, int error_number) {
  return std::unexpected(fmt::format("{}{}", code, system_error_text(error_number)));
}

// The store's path of a listed version of the file, after every check.
std::expected<std::string, std::string> version_path(const AppHandle& app, const std::string& path,
                                                     const std::string& version_id) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  auto root = snapshot_root(app);
  if (!root) return root;
  return validated_version_path(*root, path, version_id);
}

// Safe writes of different files run at the same time: the store changes one at a time, so that a pruning
// never removes what another pruning is counting, nor a snapshot that another save has just published.
std::mutex& store_changes() {
  // Not recursive: prune_versions runs while write_snapshot_file holds this mutex, so nothing on
  // that path may take it again.
  static std::mutex mutex;
  return mutex;
}

std::string snapshot_name(std::uint64_t nanos, std::string fingerprint) {
  // The listing undoes this swap, cutting the fingerprint into three parts: 5 and "a:b:c" give
  // "5-a-b-c.snapshot", which is read back as "a:b:c".
  std::replace(fingerprint.begin(), fingerprint.end(), ':', '-');
  return fmt::format("{}-{}.snapshot", nanos, fingerprint);
}

}  // namespace

std::expected<std::string, std::string> snapshot_root(const AppHandle& app) {
  const std::filesystem::path folder = app.app_support_dir();
  if (folder.empty()) return std::unexpected(std::string("APP_DATA:the application-support folder is unknown"));
  return join_path(folder.string(), "recovery");
}

std::expected<std::string, std::string> write_snapshot_file(const std::string& root, const std::string& path,
                                                            std::span<const std::uint8_t> old_bytes,
                                                            const std::string& fingerprint, const NanoClock& clock) {
  // Refused before anything is created: pruning never removes the new snapshot, so it could not
  // bring the store back under its cap.
  if (old_bytes.size() > kSnapshotStoreCap) return std::unexpected(std::string("SNAPSHOT_EXCEEDS_GLOBAL_CAP"));
  const std::string folder = version_folder(root, path);
  std::lock_guard one_at_a_time(store_changes());
  auto made = create_dir_all(root, kSnapshotFolderMode);
  if (made) made = create_dir_all(folder, kSnapshotFolderMode);
  if (!made) return failure("SNAPSHOT_CREATE_DIR:", made.error());

  const std::uint64_t nanos = clock();
  const std::string name = snapshot_name(nanos, fingerprint);
  const std::string snapshot = join_path(folder, name);
  if (auto published = publish_new_file(folder, name, old_bytes, kSnapshotFileMode); !published) {
    const auto [step, error] = published.error();
    switch (step) {
      case PublishStep::create_temp:
      case PublishStep::link:
        return failure("SNAPSHOT_CREATE:", error);
      case PublishStep::write:
        return failure("SNAPSHOT_WRITE:", error);
      // Only this step comes after the name was published. Unlinking on a failed link could remove
      // an earlier snapshot that already bears the name.
      case PublishStep::sync_folder:
        sys().unlink(snapshot.c_str());  // not known to be durable: it must not count as a version
        return failure("SNAPSHOT_DIRECTORY_SYNC:", error);
    }
  }

  // Pruning counts in milliseconds, hence the division; the snapshot's own path is passed to
  // exempt it from removal. A pruning error fails the whole call.
  if (auto pruned = prune_versions(root, nanos / 1'000'000, snapshot); !pruned) return std::unexpected(pruned.error());
  struct stat status;
  // A last look while the lock is still held: the caller replaces the file after this, so the old
  // content must really be in the store.
  if (sys().lstat(snapshot.c_str(), &status) != 0) return std::unexpected(std::string("SNAPSHOT_PRUNED_BEFORE_WRITE"));
  return snapshot;
}

std::expected<std::vector<FileVersionEntry>, std::string> list_file_versions(AppHandle& app, const std::string& path) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  auto root = snapshot_root(app);
  if (!root) return std::unexpected(std::move(root.error()));
  return list_versions_in_folder(version_folder(*root, path));
}

std::expected<JsonBytes, std::string> read_file_version(AppHandle& app, const std::string& path,
                                                        const std::string& version_id) {
  auto snapshot = version_path(app, path, version_id);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  // Read without the store's lock, so a snapshot pruned since the listing check shows as a
  // "VERSION_READ:" error.
  auto bytes = read_whole_file(*snapshot);
  if (!bytes) return std::unexpected("VERSION_READ:" + bytes.error().text);
  return JsonBytes{std::move(*bytes)};
}

std::expected<void, std::string> delete_file_version(AppHandle& app, const std::string& path,
                                                     const std::string& version_id) {
  auto snapshot = version_path(app, path, version_id);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  // Taken only after the id was checked; if a pruning removed the snapshot in between, unlink
  // fails and the caller gets "VERSION_DELETE:".
  std::lock_guard one_at_a_time(store_changes());
  if (sys().unlink(snapshot->c_str()) != 0) return failure("VERSION_DELETE:", errno);
  return {};
}

}  // namespace tiru
