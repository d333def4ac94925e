#include "files/moves.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <fmt/format.h>

#include "core/durable_file.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "files/exclusive_copy.h"
#include "files/file_error_codes.h"
#include "files/markdown_assets.h"
#include "files/path_parts.h"
#include "files/path_status.h"
#include "files/unique_path.h"
#include "files/workspace_listing.h"

namespace tiru {

namespace {

std::unexpected<std::string> fail(const char* code) { return std::unexpected(std::string(code)); }
std::unexpected<std::string> fail_with_errno(int error) { return std::unexpected(system_error_text(error)); }

std::expected<void, std::string> check_paths(const std::string& a, const std::string& b) {
  if (auto ok = check_path(a); !ok) return ok;
  return check_path(b);
}

// The system's rename, refusing a destination that exists, even one that appears after the check.
// The error is an errno.
std::expected<void, int> rename_no_replace(const std::string& from, const std::string& to) {
  if (path_exists(to)) return std::unexpected(EEXIST);
  if (sys().renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return std::unexpected(errno);
  return {};
}

std::unexpected<std::string> rename_failure(int error) {
  return error == EEXIST ? fail(error_code::kExists) : fail_with_errno(error);
}

// The move onto another file system: a verified, flushed copy first, the source's removal last.
std::expected<void, std::string> copy_then_remove(const std::string& from, const std::string& to) {
  auto source = open_copy_source(from);
  if (!source) return std::unexpected(std::move(source.error()));
  auto target = create_exclusive(to, source->status.st_mode & 0777);
  if (!target) return rename_failure(target.error());

  // Until the source is gone, a failure removes the partial copy and leaves the source as it was.
  auto give_up = [&](std::string text) {
    target->close();
    sys().unlink(to.c_str());
    return std::unexpected(std::move(text));
  };
  auto copied = copy_file_contents(*source, target->get());
  if (!copied) return give_up(system_error_text(copied.error()));
  if (auto flushed = flush_to_storage(target->get()); !flushed) return give_up(system_error_text(flushed.error()));
  if (int error = target->close(); error != 0) return give_up(system_error_text(error));

  // The source may have changed while it was copied. When it can no longer be looked at, the complete
  // copy may be all there is: it stays.
  struct stat now;
  if (sys().stat(from.c_str(), &now) != 0) return fail_with_errno(errno);
  const auto length = static_cast<std::uint64_t>(now.st_size);
  if (*copied != length) return give_up(fmt::format("复制不完整：{}/{} 字节，原文件没动", *copied, length));
  if (auto flushed = sync_directory(split_path(to).parent.value_or("/")); !flushed)
    return give_up(system_error_text(flushed.error()));

  if (sys().unlink(from.c_str()) != 0) return fail_with_errno(errno);
  return {};
}

void carry_markdown_assets(const std::string& from, const std::string& to) {
  if (is_markdown_path(from)) (void)move_markdown_assets_along(from, to);  // never fails the move
}

}  // namespace

std::expected<void, std::string> move_no_overwrite(const std::string& from, const std::string& to) {
  if (auto ok = check_paths(from, to); !ok) return ok;
  auto renamed = rename_no_replace(from, to);
  if (renamed) return {};
  if (renamed.error() == EXDEV) return copy_then_remove(from, to);
  return rename_failure(renamed.error());
}

std::expected<std::string, std::string> move_into_dir(const std::string& from, const std::string& dir) {
  if (auto ok = check_paths(from, dir); !ok) return std::unexpected(ok.error());
  if (!is_regular_file(from)) return fail(error_code::kNotAFile);
  if (!is_directory(dir)) return fail(error_code::kNotADir);
  const PathSplit split = split_path(from);
  if (split.parent && same_components(*split.parent, dir)) return from;
  if (!split.name || !is_valid_utf8(*split.name)) return fail(error_code::kBadName);

  auto destination = unique_path_in(dir, *split.name);
  if (!destination) return destination;
  if (auto moved = move_no_overwrite(from, *destination); !moved) return std::unexpected(std::move(moved.error()));
  carry_markdown_assets(from, *destination);
  return destination;
}

std::expected<void, std::string> move_file_back(const std::string& from, const std::string& to) {
  if (auto moved = move_no_overwrite(from, to); !moved) return moved;
  carry_markdown_assets(from, to);
  return {};
}

std::expected<void, std::string> rename_file(const std::string& from, const std::string& to) {
  if (auto ok = check_paths(from, to); !ok) return ok;
  if (auto renamed = rename_no_replace(from, to); !renamed) return rename_failure(renamed.error());
  return {};
}

}  // namespace tiru
