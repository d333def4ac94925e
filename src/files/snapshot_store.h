#pragma once
// The snapshot store "recovery" in the application-support folder: the old content of every safely written
// file, one folder per file, one plain file per snapshot, bounded by age, count per file and total size.
// A snapshot's name carries all that the store knows of it: "{nanoseconds}-{fingerprint with '-'}.snapshot".
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"
#include "core/bytes.h"
#include "core/json.h"

namespace tiru {

struct FileVersionEntry {
  std::string id;                  // the snapshot's file name
  std::uint64_t created_at_ms = 0;  // from the name; the largest value when it does not fit
  std::uint64_t size = 0;
  std::string fingerprint;         // from the name, never recomputed
};
void to_json(Json& j, const FileVersionEntry& entry);

inline constexpr std::uint64_t kSnapshotStoreCap = 536'870'912;  // largest snapshot, and the store's total
inline constexpr std::size_t kSnapshotsPerFile = 20;
inline constexpr std::uint64_t kSnapshotMaxAgeMs = 2'592'000'000;  // 30 days
// The store is private to the user.
inline constexpr unsigned kSnapshotFolderMode = 0700;
inline constexpr unsigned kSnapshotFileMode = 0600;

// Nanoseconds since the Unix epoch; tests set their own.
using NanoClock = std::function<std::uint64_t()>;

// "recovery" in the application-support folder, or "APP_DATA:" + why there is none.
std::expected<std::string, std::string> snapshot_root(const AppHandle& app);

// The file's folder: the 64-bit FNV-1a hash of the path text as sent, as 16 lower-case hex digits.
std::string version_folder(std::string_view root, std::string_view path);

// Stores the old bytes as a new snapshot of `path` (published only once complete and flushed), then prunes
// the store, never removing this new snapshot. Answers the snapshot's path.
std::expected<std::string, std::string> write_snapshot_file(const std::string& root, const std::string& path,
                                                            std::span<const std::uint8_t> old_bytes,
                                                            const std::string& fingerprint,
                                                            const NanoClock& clock);

// Removes what is older than 30 days, beyond the 20 newest of a file, and the oldest while the store holds
// more than 512 MiB; `keep` (a snapshot's full path, or empty) is never removed.
std::expected<void, std::string> prune_versions(const std::string& root, std::uint64_t now_ms,
                                                const std::string& keep);

// The folder's snapshots, newest first; names that do not fit and entries that cannot be read are left out.
std::expected<std::vector<FileVersionEntry>, std::string> list_versions_in_folder(const std::string& folder);

// The path of the listed snapshot `id` of `path`: "VERSION_ID_INVALID" before any file access,
// "VERSION_NOT_FOUND" when it is not listed.
std::expected<std::string, std::string> validated_version_path(const std::string& root, const std::string& path,
                                                               const std::string& id);

// Commands.
std::expected<std::vector<FileVersionEntry>, std::string> list_file_versions(AppHandle& app, const std::string& path);
std::expected<JsonBytes, std::string> read_file_version(AppHandle& app, const std::string& path,
                                                        const std::string& version_id);
std::expected<void, std::string> delete_file_version(AppHandle& app, const std::string& path,
                                                     const std::string& version_id);

}  // namespace tiru
