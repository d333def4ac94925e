/*
 * Deletes depth first, because rmdir accepts only an empty folder. ENOENT from lstat, unlink or
 * rmdir counts as success, so an entry that vanishes before one of them does not stop the work.
 * Another error ends it at once, and what was removed by then stays removed.
 */
#include "core/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/sys.h"

namespace tiru {
namespace {

// Reads all names and closes the folder before returning, so the recursion holds no handles open
// however deep it goes.
std::expected<std::vector<std::string>, int> entries_of(const std::string& folder) {
  int fd = sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(errno);
  DIR* dir = sys().fdopendir(fd);
  if (!dir) {
    int error = errno;
    // fdopendir takes over the descriptor only when it succeeds.
    sys().close(fd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only a cleared errno tells them apart.
    errno = 0;
    struct dirent* entry = sys().readdir(dir);
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  int error = errno;
  sys().closedir(dir);
  if (error) return std::unexpected(error);
  return names;
}

}  // namespace

std::expected<void, int> remove_tree(const std::string& path) {
  struct stat status {};
  if (sys().lstat(path.c_str(), &status) != 0) return errno == ENOENT ? std::expected<void, int>{} : std::unexpected(errno);
  if (!S_ISDIR(status.st_mode)) {
    if (sys().unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(errno);
    return {};
  }
  auto names = entries_of(path);
  if (!names) return std::unexpected(names.error());
  for (const auto& name : *names)
    if (auto removed = remove_tree(path + "/" + name); !removed) return removed;
  if (sys().rmdir(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(errno);
  return {};
}

}  // namespace tiru
