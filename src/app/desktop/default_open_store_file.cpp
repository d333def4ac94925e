/*
 * Adapts the shared file helpers to the store: reading drops the error, replacing turns an error
 * number into text, and setting aside renames under a free name. The functions keep no state
 * between calls.
 */
#include "app/desktop/default_open_store_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <span>

#include "core/create_dir_all.h"
#include "core/durable_file.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"

namespace tiru::default_open {
namespace {

std::unexpected<std::string> failure(int error_number) { return std::unexpected(system_error_text(error_number)); }

}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  auto text = read_whole_file_as_string(path.string());
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::string folder = path.parent_path().string();
  // The folder must exist first, since the replacement is written inside it.
  if (auto made = create_dir_all(folder, 0777); !made) return failure(made.error());
  auto replaced = replace_durably(folder, path.filename().string(),
                                  std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0666);
  if (!replaced) return failure(replaced.error());
  return {};
}

std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path, std::int64_t seconds) {
  constexpr int kMaxTries = 1000;
  for (int n = 1; n <= kMaxTries; ++n) {
    std::filesystem::path target = path;
    // With seconds 1700000000 the suffixes tried are ".bad-1700000000", then ".bad-1700000000-2",
    // up to "-1000".
    target += n == 1 ? fmt::format(".bad-{}", seconds) : fmt::format(".bad-{}-{}", seconds, n);
    // RENAME_NOREPLACE makes the kernel check and rename in one step, so a file appearing in
    // between is not overwritten.
    if (sys().renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tiru::default_open
