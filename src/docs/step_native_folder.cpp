/*
 * Works out the path of the per-user converter folder and opens it as a directory descriptor.
 * Ownership and mode are checked on the descriptor rather than the path, so they hold for the very
 * folder the caller receives, even if the name is changed meanwhile.
 */
#include "docs/step_native_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>

#include "core/create_dir_all.h"
#include "core/sys.h"
#include "core/sys_error.h"

namespace tiru {

std::filesystem::path step_folder_path() {
  const char* env = std::getenv("TMPDIR");
  std::filesystem::path temp = env && env[0] == '/' ? std::filesystem::path(env) : std::filesystem::path("/tmp");
  return temp / fmt::format("tiru-step-{}", ::geteuid());
}

namespace {
std::string not_private(const std::filesystem::path& folder) {
  return fmt::format("{} is not a private folder of this user", folder.string());
}
}  // namespace

std::expected<UniqueFd, std::string> open_step_folder(StepFolderOpen how) {
  const std::filesystem::path folder = step_folder_path();
  if (how == StepFolderOpen::create) {
    if (auto made = create_dir_all(folder.parent_path().string(), 0777); !made)
      return std::unexpected(system_error_text(made.error()));
    // An existing name is accepted here, whatever it is; the open and the owner check below decide
    // whether it will do.
    if (sys().mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error_text(errno));
  }
  UniqueFd fd(sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
  if (!fd) {
    // Saved at once, since later calls may overwrite errno.
    int error = errno;
    if (error == ELOOP || error == ENOTDIR) return std::unexpected(not_private(folder));
    return std::unexpected(system_error_text(error));
  }
  struct stat st {};
  if (sys().fstat(fd.get(), &st) != 0) return std::unexpected(system_error_text(errno));
  if (st.st_uid != ::geteuid()) return std::unexpected(not_private(folder));
  // The mask includes the set-id and sticky bits, so 02700 is also reset to 0700.
  if ((st.st_mode & 07777) != 0700 && sys().fchmod(fd.get(), 0700) != 0) return std::unexpected(system_error_text(errno));
  return fd;
}

}  // namespace tiru
