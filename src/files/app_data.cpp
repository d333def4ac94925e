#include "files/app_data.h"

#include <fcntl.h>

#include <cerrno>

#include "core/paths.h"
#include "files/data_folder.h"
#include "files/plain_file_access.h"
#include "files/whole_file.h"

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
  auto text = read_utf8_file(*path);
  if (text) return std::move(*text);
  if (text.error().error_number == ENOENT) return std::string();
  return std::unexpected(std::move(text.error().text));
}

std::expected<void, std::string> write_app_data(const std::string& name, const std::string& content) {
  auto path = data_file_path(name);
  if (!path) return std::unexpected(std::move(path.error()));
  ensure_writable(*path);
  return write_whole_file(*path, content, kDataFileMode);
}

std::expected<void, std::string> write_debug_log(const std::string& content) {
  return write_whole_file(kDebugLogPath, content, 0600, O_NOFOLLOW);
}

}  // namespace tiru
