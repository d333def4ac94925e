/*
 * Tries mkdir first and climbs to the parent only when the system answers ENOENT, so an existing
 * parent costs no extra call.
 */
#include "core/create_dir_all.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/sys.h"

namespace tiru {

namespace {

bool is_dir(const std::string& path) {
  struct stat status;
  return sys().stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Works on the text alone: "a/b//" gives "a", "/a" gives "/", and a bare "a" gives the empty
// string, which ends the climb.
std::string parent_of(const std::string& path) {
  auto end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  auto slash = path.find_last_of('/', end);
  if (slash == std::string::npos) return {};
  auto parent_end = path.find_last_not_of('/', slash);
  return parent_end == std::string::npos ? "/" : path.substr(0, parent_end + 1);
}

}  // namespace

std::expected<void, int> create_dir_all(const std::string& path, mode_t mode) {
  if (path.empty() || path == "/") return {};
  if (sys().mkdir(path.c_str(), mode) == 0) return {};
  // Kept at once, because the calls that follow may overwrite errno.
  int error = errno;
  if (error == ENOENT) {
    const std::string parent = parent_of(path);
    if (!parent.empty() && parent != path) {
      if (auto made = create_dir_all(parent, 0777); !made) return made;
      if (sys().mkdir(path.c_str(), mode) == 0) return {};
      error = errno;
    }
  }
  // Someone else may have made it meanwhile; only a folder counts.
  if (error == EEXIST && is_dir(path)) return {};
  return std::unexpected(error);
}

}  // namespace tiru
