/*
 * Finds, fills and moves the folder that holds a Markdown document's assets. Saving and copying
 * share one path: the folder is derived from the document's name and created if needed, then
 * store_asset claims a free name by creating the file and lets a callback write into it. Both
 * answer a link relative to the document's folder. Moving derives the old folder the same way but
 * keeps its name, so such links still fit after the document has moved.
 */
#include "files/markdown_assets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>

#include "core/base64.h"
#include "core/create_dir_all.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "files/exclusive_copy.h"
#include "files/file_error_codes.h"
#include "files/markdown_asset_names.h"
#include "files/moves.h"
#include "files/path_parts.h"
#include "files/path_status.h"
#include "files/unique_path.h"
#include "files/workspace_listing.h"

namespace tiru {

namespace {

// Upper bounds that the process umask narrows when the file or folder is created.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewFolderMode = 0777;

std::unexpected<std::string> fail(const char* code) { return std::unexpected(std::string(code)); }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Checks the document path before anything is created, then makes the folder, so callers can store
// into the answered directory at once.
std::expected<MarkdownAssetsDir, std::string> ready_assets_dir(const std::string& doc_path) {
  if (auto ok = check_path(doc_path); !ok) return std::unexpected(ok.error());
  auto dir = markdown_assets_dir(doc_path);
  if (!dir) return dir;
  if (auto made = create_dir_all(dir->path, kNewFolderMode); !made)
    return std::unexpected(system_error_text(made.error()));
  return dir;
}

// Stores `name` (made safe) in the folder under the first name that it can create exclusively; `fill`
// writes the new file. A file that could not be filled is removed again. Answers the stored file's name.
std::expected<std::string, std::string> store_asset(const MarkdownAssetsDir& dir, std::string_view name, mode_t mode,
                                                    const std::function<std::expected<void, int>(int fd)>& fill) {
  // The lambda leaves the descriptor of the file it created here. The name is thus already held
  // when first_free_path answers, with no gap in which another store could take it.
  SysFd file;
  auto path = first_free_path(dir.path, safe_asset_name(name), kDashedNumbers,
                              [&](const std::string& candidate) -> std::expected<bool, std::string> {
                                auto created = create_exclusive(candidate, mode);
                                if (created) file = std::move(*created);
                                else if (created.error() != EEXIST) return std::unexpected(system_error_text(created.error()));
                                return static_cast<bool>(created);
                              });
  if (!path) return std::unexpected(std::move(path.error()));
  auto filled = fill(file.get());
  // Closed before the result is judged, because some file systems report a failed write only at
  // close. The value is an error number, and a failure of `fill` takes precedence over it in the
  // message.
  const int closed = file.close();
  if (!filled || closed != 0) {
    sys().unlink(path->c_str());
    return std::unexpected(system_error_text(filled ? closed : filled.error()));
  }
  return dir.name + "/" + *split_path(*path).name;
}

}  // namespace

bool is_markdown_path(const std::string& path) {
  const auto name = split_path(path).name;
  if (!name) return false;
  // The extension includes its dot, so "notes.MD" matches ".md".
  const std::string_view extension = split_name(*name).extension;
  return equals_ignoring_ascii_case(extension, ".md") || equals_ignoring_ascii_case(extension, ".markdown");
}

std::expected<MarkdownAssetsDir, std::string> markdown_assets_dir(const std::string& doc_path) {
  const PathSplit split = split_path(doc_path);
  if (!split.parent) return fail(error_code::kNoParent);
  if (!split.name) return fail(error_code::kBadName);
  const std::string_view stem = split_name(*split.name).stem;
  // The name becomes part of a link answered as text, so a stem that is not UTF-8 is refused
  // rather than altered.
  if (!is_valid_utf8(stem)) return fail(error_code::kBadName);
  std::string name = std::string(stem) + ".assets";
  // Braced initializers run from left to right, so join_path reads `name` before it is moved from.
  return MarkdownAssetsDir{join_path(*split.parent, name), std::move(name)};
}

std::expected<void, std::string> move_markdown_assets_along(const std::string& old_doc, const std::string& new_doc) {
  auto assets = markdown_assets_dir(old_doc);
  if (!assets) return std::unexpected(std::move(assets.error()));
  // A document without an asset folder has nothing to carry, which counts as success.
  if (!is_directory(assets->path)) return {};
  const auto new_parent = split_path(new_doc).parent;
  if (!new_parent) return fail(error_code::kNoParent);
  // Just the new parent matters, not the new file name: moving /a/notes.md to /b/notes-2.md takes
  // /a/notes.assets to /b/notes.assets.
  const std::string target = join_path(*new_parent, assets->name);
  // Tested here so that an occupied name is a success; move_no_overwrite would answer "EXISTS" for
  // it.
  if (path_exists(target)) return {};
  return move_no_overwrite(assets->path, target);
}

std::expected<std::string, std::string> save_markdown_asset(const std::string& doc_path, const std::string& name,
                                                            const std::string& data) {
  auto dir = ready_assets_dir(doc_path);
  if (!dir) return std::unexpected(std::move(dir.error()));
  // Decoded before a name is taken, so that bad data leaves no file behind.
  auto bytes = base64_decode(data);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return store_asset(*dir, name, kNewFileMode, [&](int fd) { return write_all(fd, *bytes); });
}

std::expected<std::string, std::string> copy_markdown_asset(const std::string& doc_path, const std::string& source) {
  if (auto ok = check_path(source); !ok) return std::unexpected(ok.error());
  // Comes before ready_assets_dir, so a source refused here does not leave a new, empty asset
  // folder.
  if (!is_regular_file(source)) return fail(error_code::kNotAFile);
  auto dir = ready_assets_dir(doc_path);
  if (!dir) return std::unexpected(std::move(dir.error()));
  const PathSplit split = split_path(source);
  if (!split.name || !is_valid_utf8(*split.name)) return fail(error_code::kBadName);
  // Already in the asset folder: linked as it is, even under a name that would not be made that way.
  if (split.parent && same_components(*split.parent, dir->path)) return dir->name + "/" + *split.name;

  auto opened = open_copy_source(source);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // The new file starts with the source's permission bits, and copy_file_contents then sets them
  // exactly, past the umask.
  return store_asset(*dir, *split.name, opened->status.st_mode & 0777, [&](int fd) -> std::expected<void, int> {
    auto copied = copy_file_contents(*opened, fd);
    if (!copied) return std::unexpected(copied.error());
    return {};
  });
}

}  // namespace tiru
