#include "files/app_data.h"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "core/durable_file.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/whole_file.h"
#include "files/data_folder.h"

namespace tiru {

namespace {

std::expected<std::string, std::string> data_file_path(const std::string& name) {
  if (auto ok = check_data_name(name); !ok) return std::unexpected(ok.error());
  auto folder = ensure_tiru_dir();
  if (!folder) return folder;
  return join_path(*folder, name);
}

}  // namespace

std::expected<std::string, std::string> read_app_data(const std::string& name) {
  auto path = data_file_path(name);
  if (!path) return path;
  // A link planted at a data name is never followed out of the folder.
  auto text = read_utf8_file(*path, kNoReadLimit, Links::refuse);
  if (text) return std::move(*text);
  if (text.error().error_number == ENOENT) return std::string();
  return std::unexpected(std::move(text.error().text));
}

// Agents read these files while the page writes them: each write publishes a complete new file, and a link at
// the name is replaced, never written through.
std::expected<void, std::string> write_app_data(const std::string& name, const std::string& content) {
  if (auto ok = check_data_name(name); !ok) return std::unexpected(ok.error());
  auto folder = ensure_tiru_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  if (auto replaced = replace_whole(*folder, name, bytes, kDataFileMode); !replaced)
    return std::unexpected(system_error_text(replaced.error()));
  return {};
}

std::expected<std::string, std::string> app_data_dir() { return ensure_tiru_dir(); }

std::expected<void, std::string> write_debug_log(const std::string& content) {
  // The fixed path lies in the shared temporary folder, where another user may have put a file or a link first:
  // nothing is cut or written before the file proves to be this user's own, with no second name.
  SysFd fd(sys().open(kDebugLogPath, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(system_error_text(errno));
  struct stat status;
  if (sys().fstat(fd.get(), &status) != 0) return std::unexpected(system_error_text(errno));
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1)
    return std::unexpected(std::string(kDebugLogNotOurs));
  if (sys().fchmod(fd.get(), 0600) != 0 || sys().ftruncate(fd.get(), 0) != 0)
    return std::unexpected(system_error_text(errno));
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  if (auto written = write_all(fd.get(), bytes); !written) return std::unexpected(system_error_text(written.error()));
  if (int error = fd.close(); error != 0) return std::unexpected(system_error_text(error));
  return {};
}

}  // namespace tiru
