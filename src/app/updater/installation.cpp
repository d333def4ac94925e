/*
 * Works out from the files around the executable how this copy was installed, and what follows
 * from that for updating and restarting. find_installation climbs from the executable's folder to
 * a possible bundle root; the other two functions only read the Installation it returns.
 */
#include "app/updater/installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/paths.h"
#include "core/sys.h"

namespace tiru::updater {
namespace {

std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is the name.
std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// lstat does not follow links, so a dangling link also counts as existing.
bool exists(const std::string& path) {
  struct stat status {};
  return sys().lstat(path.c_str(), &status) == 0;
}

// A folder this user owns and may write into.
bool user_folder(const std::string& path) {
  struct stat status {};
  return sys().lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & S_IWUSR);
}

bool is_link(const std::string& path) {
  struct stat status {};
  return sys().lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

Installation find_installation(const std::string& executable) {
  const std::string folder = parent_of(executable);
  if (exists(join_path(folder, "CMakeCache.txt"))) return {InstallKind::source_build, {}};
  // For /home/u/app/versions/1.2.0/harnic-tiru, `folder` ends in 1.2.0, `versions` is
  // /home/u/app/versions and `root` is /home/u/app.
  const std::string versions = parent_of(folder);
  const std::string root = parent_of(versions);
  if (exists(join_path(folder, kBundleManifest)) && name_of(versions) == "versions" && user_folder(root) &&
      user_folder(versions) && is_link(join_path(root, "current")))
    return {InstallKind::bundle, root};
  return {InstallKind::system, {}};
}

std::expected<void, std::string> require_self_update(const Installation& installation) {
  switch (installation.kind) {
    case InstallKind::bundle:
      return {};
    case InstallKind::source_build:
      return std::unexpected(std::string("this copy was built from source: update the checkout and build it again"));
    case InstallKind::system:
      break;
  }
  return std::unexpected(std::string("installed by the system's package manager: update it there"));
}

std::string program_to_restart(const Installation& installation) {
  // Going through `current` rather than the running file's own path makes a restart after an
  // update start the new version.
  if (installation.kind == InstallKind::bundle) return join_path(join_path(installation.bundle_root, "current"), kProgramName);
  return "/proc/self/exe";
}

}  // namespace tiru::updater
