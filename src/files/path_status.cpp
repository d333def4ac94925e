/*
 * Answers yes-or-no questions about a path from one status call each; a failure of that call, such
 * as a denied folder, counts as no.
 */
#include "files/path_status.h"

#include <sys/stat.h>

#include "core/sys.h"

namespace tiru {

bool path_exists(const std::string& path) {
  struct stat status;
  return sys().stat(path.c_str(), &status) == 0;
}

bool entry_exists(const std::string& path) {
  struct stat status;
  return sys().lstat(path.c_str(), &status) == 0;
}

bool is_regular_file(const std::string& path) {
  struct stat status;
  return sys().stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace tiru
