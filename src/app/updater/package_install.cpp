/*
 * Unpacks an update archive beside the installed versions and makes it the current one.
 * unpack_version checks all the entries, writes them into a `.partial` folder, checks the manifest
 * and program there, flushes, and only then renames the folder to its final name. switch_current
 * is a separate, later step that replaces the `current` link. That link is the shared state:
 * move_into_place and remove_other_versions both read it to avoid deleting the version in use.
 */
#include "app/updater/package_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/updater/installation.h"
#include "app/updater/sys_zip_source.h"
#include "core/create_dir_all.h"
#include "core/durable_file.h"
#include "core/json.h"
#include "core/paths.h"
#include "core/remove_tree.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/whole_file.h"

namespace tiru::updater {
namespace {

using Outcome = std::expected<void, std::string>;

std::string versions_of(const std::string& root) { return join_path(root, "versions"); }

Outcome disk_failure(const std::string& path, int error) {
  return std::unexpected("the update could not be installed: " + path + ": " + system_error_text(error));
}

Outcome refused(const std::string& why) { return std::unexpected("the update archive " + why); }

// Relative, no empty, "." or ".." parts, no backslashes; a folder's trailing slash is dropped.
bool safe_name(std::string& name, bool folder) {
  // `folder` must be true only for a name ending in '/', because the last character is dropped
  // without a look.
  if (folder) name.pop_back();
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  // The bound is <= so that a name ending in '/' yields one last empty part and is refused, as
  // "a//b" is for its middle part.
  for (std::size_t start = 0; start <= name.size();) {
    auto end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// One archive member that passed the checks. `name` has no trailing slash, so `folder` is what
// tells the two kinds apart.
struct Entry {
  zip_uint64_t index;
  std::string name;
  bool folder;
  bool executable;
};

// Looks at every entry before anything is written, so an archive with a bad last entry leaves
// nothing on disk.
std::expected<std::vector<Entry>, std::string> checked_entries(zip_t* archive, std::uint64_t limit) {
  std::vector<Entry> entries;
  std::uint64_t declared = 0;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      return std::unexpected(std::string("the update archive is damaged: ") + zip_strerror(archive));
    std::string name = stat.name;
    bool folder = !name.empty() && name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    // Unix archivers keep the file mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, octal
    // 100755, a regular executable file. For other systems the mode is 0, so the entry counts as
    // not executable.
    mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    if (!safe_name(name, folder)) return std::unexpected("the update archive holds an unsafe name: " + std::string(stat.name));
    // A type of 0 means that none was recorded, and the trailing slash alone decides. A recorded
    // type must agree with the slash, which rules out symlinks and devices.
    mode_t type = mode & S_IFMT;
    if (type != 0 && type != (folder ? S_IFDIR : S_IFREG))
      return std::unexpected("the update archive holds a link or special file: " + name);
    if (mode & (S_ISUID | S_ISGID)) return std::unexpected("the update archive holds a set-id file: " + name);
    // Declared sizes allow an early refusal, but an archive may omit or misstate them, so
    // write_member counts again.
    declared += stat.valid & ZIP_STAT_SIZE ? stat.size : 0;
    if (declared > limit) return std::unexpected(std::string("the update archive unpacks to more than its limit"));
    entries.push_back({index, std::move(name), folder, (mode & 0111) != 0});
  }
  return entries;
}

// Streams one member into a new file and flushes it; `budget` counts the bytes really unpacked.
Outcome write_member(zip_t* archive, const Entry& entry, const std::string& path, std::uint64_t& budget) {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> member(zip_fopen_index(archive, entry.index, 0), zip_fclose);
  if (!member) return std::unexpected("the update archive is damaged: " + std::string(zip_strerror(archive)));
  // O_EXCL makes a second member with the same name fail instead of overwriting the first. Of the
  // archived mode only the executable bit counts; the rest is fixed here.
  SysFd fd(sys().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.executable ? 0755 : 0644));
  if (!fd) return disk_failure(path, errno);
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    zip_int64_t got = zip_fread(member.get(), buffer.data(), buffer.size());
    if (got < 0) return std::unexpected("the update archive is damaged: " + std::string(zip_file_strerror(member.get())));
    if (got == 0) break;
    // Checked before writing, and the budget is shared by all members, so the files together never
    // exceed the limit.
    if (static_cast<std::uint64_t>(got) > budget) return refused("unpacks to more than its limit");
    budget -= static_cast<std::uint64_t>(got);
    if (auto written = write_all(fd.get(), {buffer.data(), static_cast<std::size_t>(got)}); !written)
      return disk_failure(path, written.error());
  }
  if (auto flushed = flush_to_storage(fd.get()); !flushed) return disk_failure(path, flushed.error());
  // close can report a late write error, so its result counts as well.
  if (int error = fd.close()) return disk_failure(path, error);
  return {};
}

Outcome check_manifest(const std::string& folder, const std::string& version) {
  auto bytes = read_regular_file(join_path(folder, kBundleManifest), 64 * 1024);
  if (!bytes) return refused("has no readable bundle.json");
  // With exceptions off, bad JSON gives a discarded value that is not an object. `named` then
  // stays empty and cannot match, as unpack_version has already refused an empty version.
  Json manifest = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  auto named = manifest.is_object() && manifest.contains("version") && manifest["version"].is_string()
                   ? manifest["version"].get<std::string>()
                   : std::string();
  if (named != version) return refused("'s bundle.json names version \"" + named + "\", not \"" + version + "\"");
  struct stat status {};
  std::string program = join_path(folder, kProgramName);
  // lstat makes a symlink in the program's place fail the regular file test.
  if (sys().lstat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !(status.st_mode & S_IXUSR))
    return refused(std::string("has no program ") + kProgramName);
  return {};
}

Outcome unpack_into(zip_t* archive, const std::string& partial, const std::string& version, std::uint64_t limit) {
  auto entries = checked_entries(archive, limit);
  if (!entries) return std::unexpected(entries.error());
  // mkdir fails on an existing folder, so unpack_version has to clear an old partial folder first.
  if (sys().mkdir(partial.c_str(), 0755) != 0) return disk_failure(partial, errno);
  std::vector<std::string> folders{partial};
  std::uint64_t budget = limit;
  for (const auto& entry : *entries) {
    std::string path = join_path(partial, entry.name);
    // An archive need not list its folders: for "lib/a.so" the parent `lib` is created here,
    // whether or not it had an entry of its own.
    std::string folder = entry.folder ? path : path.substr(0, path.find_last_of('/'));
    if (auto made = create_dir_all(folder, 0755); !made) return disk_failure(folder, made.error());
    if (folder != partial) folders.push_back(folder);
    if (entry.folder) continue;
    if (auto written = write_member(archive, entry, path, budget); !written) return written;
  }
  if (auto checked = check_manifest(partial, version); !checked) return checked;
  // Going backwards syncs `partial` itself last, since it was put in first. This comes before the
  // rename, so that the final name does not appear ahead of the folder contents it stands for.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (auto synced = sync_directory(*it); !synced) return disk_failure(*it, synced.error());
  return {};
}

// A folder of this version left by an earlier try is not running (or `current` would name it) and goes;
// when `current` already names this version it was installed before.
Outcome move_into_place(const std::string& bundle_root, const std::string& partial, const std::string& version) {
  const std::string versions = versions_of(bundle_root);
  const std::string target = join_path(versions, version);
  if (current_version(bundle_root) == version) return {};
  // rename cannot replace a folder that still has entries, so a leftover target must go first.
  if (auto cleared = remove_tree(target); !cleared) return disk_failure(target, cleared.error());
  if (sys().rename(partial.c_str(), target.c_str()) != 0) return disk_failure(target, errno);
  // The rename is recorded in `versions`, so that folder needs its own sync to make the new name
  // last through a crash.
  if (auto synced = sync_directory(versions); !synced) return disk_failure(versions, synced.error());
  return {};
}

}  // namespace

std::string current_version(const std::string& bundle_root) {
  std::string target(4096, '\0');
  std::string link = join_path(bundle_root, "current");
  ssize_t length = sys().readlink(link.c_str(), target.data(), target.size());
  if (length <= 0) return {};
  // readlink adds no terminator and returns the length, so the buffer is cut to it.
  // "versions/1.2.0" then gives "1.2.0".
  target.resize(static_cast<std::size_t>(length));
  return target.substr(target.find_last_of('/') + 1);
}

Outcome unpack_version(const std::string& package, const std::string& bundle_root, const std::string& version,
                       std::uint64_t limit) {
  // safe_name may change its argument, so it gets a copy.
  std::string check = version;
  // The version becomes a single folder name under `versions`. A slash would pass safe_name but
  // point deeper, so it is refused separately.
  if (!safe_name(check, false) || check.find('/') != std::string::npos) return refused("names an unsafe version");
  const std::string partial = join_path(versions_of(bundle_root), version + ".partial");
  if (auto cleared = remove_tree(partial); !cleared) return disk_failure(partial, cleared.error());
  auto archive = open_zip_through_sys(package);
  if (!archive) return std::unexpected("the update archive could not be opened: " + archive.error());
  auto placed = unpack_into(archive->get(), partial, version, limit);
  if (placed) placed = move_into_place(bundle_root, partial, version);
  // Whatever failed, no partial folder stays; a complete version folder that is not current is harmless.
  (void)remove_tree(partial);
  return placed;
}

Outcome switch_current(const std::string& bundle_root, const std::string& version) {
  const std::string link = join_path(bundle_root, "current");
  const std::string temp = join_path(bundle_root, temporary_name("current", "."));
  // The target is relative to the bundle folder, so the link stays right if the whole bundle is
  // moved.
  const std::string target = "versions/" + version;
  if (sys().symlink(target.c_str(), temp.c_str()) != 0) return disk_failure(temp, errno);
  // A symlink cannot be overwritten in place. Renaming a finished one over it is atomic, so
  // `current` names either the old or the new version at every moment.
  if (sys().rename(temp.c_str(), link.c_str()) != 0) {
    // errno is saved first because unlink may overwrite it.
    int error = errno;
    sys().unlink(temp.c_str());
    return disk_failure(link, error);
  }
  if (auto synced = sync_directory(bundle_root); !synced) return disk_failure(bundle_root, synced.error());
  return {};
}

void remove_other_versions(const std::string& bundle_root) {
  const std::string running = current_version(bundle_root);
  // Without a readable link nothing can be told apart from the version in use, so nothing is
  // removed.
  if (running.empty()) return;
  const std::string versions = versions_of(bundle_root);
  int fd = sys().open(versions.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* dir = sys().fdopendir(fd);
  if (!dir) {
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on
    // failure must it be closed here.
    sys().close(fd);
    return;
  }
  // Names are collected first, so the folder does not change while it is being read.
  std::vector<std::string> others;
  while (struct dirent* entry = sys().readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != running) others.push_back(name);
  }
  sys().closedir(dir);
  for (const auto& name : others) (void)remove_tree(join_path(versions, name));
}

}  // namespace tiru::updater
