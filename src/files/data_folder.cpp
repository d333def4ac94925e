/*
 * Finds the data folder from the environment, creates it on demand and vets the names of files
 * inside it. No result is cached: each request for the folder resolves the variables and creates
 * what is missing again. The name check touches no disk and stands apart, so callers must run it
 * before joining a name to the folder.
 */
#include "files/data_folder.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "core/create_dir_all.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "core/whole_file.h"

namespace tiru {

namespace {

// A variable counts only when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::expected<std::string, std::string> resolve_data_folder() {
  if (auto home = env_text("TIRU_HOME")) {
    // Set but empty is an error here, not a fall back to HOME; a value that is not UTF-8 does fall
    // back.
    if (home->empty() || home->front() != '/') return std::unexpected(std::string("TIRU_HOME 必须是绝对路径"));
    return *home;
  }
  auto home = env_text("HOME");
  if (!home) home = env_text("USERPROFILE");
  if (!home) return std::unexpected(std::string("找不到用户主目录"));
  return join_path(*home, ".tiru");
}

}  // namespace

std::expected<std::string, std::string> ensure_tiru_dir() {
  auto folder = resolve_data_folder();
  if (!folder) return folder;
  if (auto made = create_dir_all(*folder, kDataFolderMode); !made) return std::unexpected(system_error_text(made.error()));

  // Written only when absent: a guide the user edited or emptied stays as it is.
  const std::string guide = join_path(*folder, "README.md");
  struct stat status;
  // A failed write is ignored, since the folder is usable without its guide.
  if (sys().stat(guide.c_str(), &status) != 0) (void)write_whole_file(guide, kDataFolderGuide, kDataFileMode);
  return folder;
}

std::expected<void, std::string> check_data_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set. Two dots are refused anywhere, so "a..b" fails
  // too.
  const bool bad = name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
                   name.find("..") != std::string_view::npos;
  if (bad) return std::unexpected(fmt::format("非法的数据文件名: {}", name));
  return {};
}

}  // namespace tiru
