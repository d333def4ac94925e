// Removal of converted files: one on release, the leftovers of earlier runs at start-up.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>

#include "docs/step_native.h"
#include "docs/step_native_folder.h"

namespace tiru {
namespace {

// The process id that a converted file's name starts with ("<pid>-<job>.glb"), if any.
std::optional<pid_t> owner_pid(std::string_view name) {
  auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

bool process_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void step_release(const std::string& path) {
  if (path.find('\0') != std::string::npos) return;
  const std::filesystem::path file(path);
  if (!file.has_parent_path() || file.parent_path() != step_folder_path()) return;
  if (file.extension() != ".glb") return;
  auto folder = open_step_folder(StepFolderOpen::existing);
  if (!folder) return;
  ::unlinkat(folder->get(), file.filename().c_str(), 0);
}

void cleanup_stale() {
  auto folder = open_step_folder(StepFolderOpen::existing);
  if (!folder) return;
  int listing_fd = ::dup(folder->get());
  if (listing_fd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listing_fd), ::closedir);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  while (dirent* entry = ::readdir(listing.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto pid = owner_pid(name);
    if (pid && process_running(*pid)) continue;
    ::unlinkat(folder->get(), entry->d_name, 0);  // sub-folders fail here and stay
  }
}

}  // namespace tiru
