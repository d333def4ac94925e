#pragma once
// What lies in the user's folders: one level, a capped tree walk, sizes of known files, folder tests.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace tiru {

struct DirEntry {
  std::string name;
  std::string path;
  bool is_dir = false;    // a symbolic link never counts as a folder
  std::uint64_t mtime = 0;
  std::uint64_t ctime = 0;  // birth time, 0 when the file system keeps none
};
void to_json(Json& j, const DirEntry& entry);

struct FileMeta {
  std::string path;
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t mtime = 0;
};
void to_json(Json& j, const FileMeta& meta);

struct DeepScan {
  std::vector<DirEntry> entries;  // files only, depth first, names in byte order per folder
  bool truncated = false;         // a cap left something out
};
void to_json(Json& j, const DeepScan& scan);
// The reply text written at once into one buffer: a listing can hold a hundred thousand entries.
std::string json_text(const DeepScan& scan);

inline constexpr std::uint32_t kDefaultScanDepth = 3;
inline constexpr std::uint64_t kDefaultScanFiles = 2000;

std::expected<std::vector<DirEntry>, std::string> list_dir(const std::string& path);
std::expected<DeepScan, std::string> list_dir_deep(const std::string& path, const std::optional<std::uint32_t>& max_depth,
                                                   const std::optional<std::uint64_t>& max_files);
std::vector<FileMeta> stat_files(const std::vector<std::string>& paths);
bool is_directory(const std::string& path);

}  // namespace tiru
