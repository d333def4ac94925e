/*
 * Lists folders for the user interface and answers small questions about paths. One listing gives
 * a single level with folders included, in the order the system hands them out; the other walks
 * down recursively, returns files only, and shares one set of caps and one result between all
 * levels. Both skip names starting with a dot and turn raw file names into valid UTF-8 before they
 * leave. Failures of the folder asked for reach the caller as text, while trouble further down
 * only leaves entries out.
 */
#include "files/workspace_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/json_text.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/utf8.h"
#include "files/dir_reader.h"

namespace tiru {

void to_json(Json& j, const DirEntry& e) {
  j = Json{{"name", e.name}, {"path", e.path}, {"is_dir", e.is_dir}, {"mtime", e.mtime}, {"ctime", e.ctime}};
}
void to_json(Json& j, const FileMeta& m) {
  j = Json{{"path", m.path}, {"name", m.name}, {"size", m.size}, {"mtime", m.mtime}};
}
void to_json(Json& j, const DeepScan& s) { j = Json{{"entries", s.entries}, {"truncated", s.truncated}}; }

// Names and paths are valid UTF-8: every one was made with utf8_lossy.
std::string json_text(const DeepScan& scan) {
  // Writes the same fields as the to_json overloads for DirEntry and DeepScan, so a field added
  // there has to be added here too.
  return write_json_text([&](auto& out) {
    out.raw(R"({"entries":[)");
    bool first = true;
    for (const DirEntry& e : scan.entries) {
      out.raw(first ? R"({"name":)" : R"(,{"name":)");
      first = false;
      out.string(e.name);
      out.raw(R"(,"path":)");
      out.string(e.path);
      out.raw(R"(,"is_dir":)");
      out.boolean(e.is_dir);
      out.raw(R"(,"mtime":)");
      out.number(e.mtime);
      out.raw(R"(,"ctime":)");
      out.number(e.ctime);
      out.raw("}");
    }
    out.raw(R"(],"truncated":)");
    out.boolean(scan.truncated);
    out.raw("}");
  });
}

namespace {

// Whole seconds since the epoch; 0 for a time before it.
std::uint64_t stamps(std::int64_t seconds) { return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds); }

bool is_hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The mask tells which fields the file system really filled in; a time it did not supply stays 0.
void set_times(DirEntry& entry, const struct statx& status) {
  if (status.stx_mask & STATX_MTIME) entry.mtime = stamps(status.stx_mtime.tv_sec);
  if (status.stx_mask & STATX_BTIME) entry.ctime = stamps(status.stx_btime.tv_sec);
}

// The entry's own type from the listing itself, when the file system gives one.
std::optional<bool> listed_as_dir(const dirent& entry) {
  if (entry.d_type == DT_UNKNOWN) return std::nullopt;
  return entry.d_type == DT_DIR;
}

// Joined from the raw name first and converted afterwards. The times stay 0 until set_times fills
// them.
DirEntry make_entry(const std::string& dir_path, std::string_view raw_name, bool is_dir) {
  return DirEntry{utf8_lossy(raw_name), utf8_lossy(join_path(dir_path, raw_name)), is_dir, 0, 0};
}

// One instance is passed by reference through the whole recursion, so the file cap counts across
// all folders, not per folder.
struct DeepWalk {
  std::uint64_t max_depth;
  std::uint64_t max_files;
  DeepScan scan;
};

// Both forms are needed: a name that is not valid UTF-8 changes when converted, and the converted
// path would no longer open the folder.
struct SubFolder {
  std::string name;  // as shown, for ordering
  std::string path;  // as the system knows it
};

bool by_name(const DirEntry& a, const DirEntry& b) { return a.name < b.name; }

// One folder of the walk; only the top folder's failure matters to the caller.
std::expected<void, int> scan_dir(DeepWalk& walk, const std::string& path, std::uint64_t depth) {
  auto reader = DirReader::open(path, depth > 0);
  if (!reader) return std::unexpected(reader.error());

  // The folder is read to its end before anything is added, so that a cap keeps the first files by
  // name and not whichever the system listed first.
  std::vector<DirEntry> files;
  std::vector<SubFolder> folders;
  while (const dirent* entry = reader->next()) {
    const std::string_view raw_name = entry->d_name;
    if (is_hidden(raw_name)) continue;
    struct statx status;
    std::optional<bool> is_dir = listed_as_dir(*entry);
    bool have_status = false;
    if (!is_dir) {
      have_status = reader->status(entry->d_name, status);
      if (!have_status) continue;  // neither listing nor status tells what it is
      is_dir = S_ISDIR(status.stx_mode);
    }
    if (*is_dir) {
      folders.push_back({utf8_lossy(raw_name), join_path(path, raw_name)});
      continue;
    }
    DirEntry file = make_entry(path, raw_name, false);
    // Reuses the status if the type test already fetched it. A file whose status cannot be read is
    // still listed, with both times 0.
    if (have_status || reader->status(entry->d_name, status)) set_times(file, status);
    files.push_back(std::move(file));
  }

  std::stable_sort(files.begin(), files.end(), by_name);
  std::stable_sort(folders.begin(), folders.end(), [](const SubFolder& a, const SubFolder& b) { return a.name < b.name; });

  auto& entries = walk.scan.entries;
  for (auto& file : files) {
    // Tested before adding, so truncated is set only when a file is really left over: with a cap
    // of 2, files a, b and c give a and b plus the flag, while a and b alone give no flag.
    if (entries.size() >= walk.max_files) {
      walk.scan.truncated = true;
      return {};
    }
    entries.push_back(std::move(file));
  }
  // The top folder has depth 0. With max_depth 3, folders at depths 0 to 3 are read and those
  // below are not; with 0 only the top folder is. A sub-folder skipped here sets the flag even if
  // it is empty.
  if (depth + 1 > walk.max_depth) {
    if (!folders.empty()) walk.scan.truncated = true;
    return {};
  }
  for (const auto& folder : folders) {
    // Also ends the loops of the outer levels once a deeper one has filled the list, without
    // opening further folders.
    if (entries.size() >= walk.max_files) {
      walk.scan.truncated = true;
      return {};
    }
    (void)scan_dir(walk, folder.path, depth + 1);  // an unreadable sub-folder is left out
  }
  return {};
}

}  // namespace

std::expected<std::vector<DirEntry>, std::string> list_dir(const std::string& path) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  auto reader = DirReader::open(path, false);
  if (!reader) return std::unexpected(system_error_text(reader.error()));
  std::vector<DirEntry> entries;
  while (const dirent* entry = reader->next()) {
    const std::string_view raw_name = entry->d_name;
    if (is_hidden(raw_name)) continue;
    struct statx status;
    const bool have_status = reader->status(entry->d_name, status);
    // The listing's type wins; the status decides only when the listing gives none. If neither is
    // available, the entry is shown as a file.
    const bool is_dir = listed_as_dir(*entry).value_or(have_status && S_ISDIR(status.stx_mode));
    DirEntry item = make_entry(path, raw_name, is_dir);
    if (have_status) set_times(item, status);
    entries.push_back(std::move(item));
  }
  return entries;
}

std::expected<DeepScan, std::string> list_dir_deep(const std::string& path, const std::optional<std::uint32_t>& max_depth,
                                                   const std::optional<std::uint64_t>& max_files) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  DeepWalk walk{max_depth.value_or(kDefaultScanDepth), max_files.value_or(kDefaultScanFiles), {}};
  if (auto scanned = scan_dir(walk, path, 0); !scanned) return std::unexpected(system_error_text(scanned.error()));
  // The scan is a member of walk, so it would be copied without the move.
  return std::move(walk.scan);
}

// Paths that are refused, cannot be read or are folders are dropped silently. The result can be
// shorter than the input, so match it by path and not by position.
std::vector<FileMeta> stat_files(const std::vector<std::string>& paths) {
  std::vector<FileMeta> metas;
  for (const auto& path : paths) {
    struct stat status;
    if (!check_path(path) || sys().stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    metas.push_back({path, last_component(path), static_cast<std::uint64_t>(status.st_size), stamps(status.st_mtim.tv_sec)});
  }
  return metas;
}

// Follows symbolic links, unlike DirEntry::is_dir: a link to a folder counts as one here.
bool is_directory(const std::string& path) {
  struct stat status;
  return check_path(path) && sys().stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace tiru
