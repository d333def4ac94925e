/*
 * Describes the place a save is about to write to, without changing it. inspect_save_target takes
 * existence and write bits from one status call, then resolves the path.
 */
#include "files/save_target.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"

namespace tiru {
namespace {

std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolved(const std::string& path, bool exists) {
  std::string out;
  if (exists && sys().realpath(path.c_str(), out) == 0) return out;
  // A missing file cannot be resolved itself, so its folder is, and the name is put back; a bare
  // "new.md" resolves through ".".
  if (sys().realpath(folder_of(path).c_str(), out) == 0) return join_path(out, last_component(path));
  return path;
}

}  // namespace

void to_json(Json& j, const SaveTarget& target) {
  j = Json{{"exists", target.exists}, {"readOnly", target.read_only}, {"resolvedPath", target.resolved_path}};
}

std::expected<SaveTarget, std::string> inspect_save_target(const std::string& path) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  SaveTarget target;
  struct stat status;
  if (sys().stat(path.c_str(), &status) == 0) {
    target.exists = true;
    // Limited to regular files: mode 0444 counts as read-only, 0644 does not, and a folder never
    // does.
    target.read_only = S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
  } else if (errno != ENOENT) {
    return std::unexpected(system_error_text(errno));
  }
  target.resolved_path = resolved(path, target.exists);
  return target;
}

}  // namespace tiru
