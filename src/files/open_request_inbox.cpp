/*
 * Exchanges small JSON files with another program through the data folder: requests are listed and
 * removed, and results are published once. Both directions accept names of one strict form,
 * checked before a path is built from them, and share one size limit. Listing skips entries that
 * do not qualify instead of failing, so one bad file cannot hide the others. Publishing compares
 * with a result already there, which makes repeating the same answer harmless.
 */
#include "files/open_request_inbox.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "core/create_dir_all.h"
#include "core/durable_file.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "core/whole_file.h"
#include "files/data_folder.h"
#include "files/dir_reader.h"

namespace tiru {

namespace {

// Keeps the joined path inside the folder: separators, NUL and ".." are refused anywhere in the
// name, so even "open-request-a..json" fails. The explicit length 3 is needed for the NUL to count
// as one of the searched characters.
bool is_inbox_name(std::string_view name, std::string_view prefix) {
  return name.size() <= kInboxNameLimit && name.starts_with(prefix) && name.ends_with(".json") &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

struct WaitingRequest {
  std::int64_t seconds;
  std::int64_t nanos;
  OpenRequestFile file;
};

// The times are swapped between the sides but the names are not, so later times come first and
// equal times fall back to ascending names. Entries (100, 5, "b"), (100, 5, "a") and (200, 0, "c")
// sort as c, a, b.
bool newest_first(const WaitingRequest& a, const WaitingRequest& b) {
  return std::tie(b.seconds, b.nanos, a.file.name) < std::tie(a.seconds, a.nanos, b.file.name);
}

// A file that cannot be read counts as different.
bool same_content(const std::string& path, std::string_view content) {
  auto bytes = read_whole_file_as_string(path);
  return bytes && *bytes == content;
}

}  // namespace

void to_json(Json& j, const OpenRequestFile& r) { j = Json{{"name", r.name}, {"content", r.content}}; }

bool is_open_request_file_name(std::string_view name) { return is_inbox_name(name, "open-request-"); }

std::expected<std::vector<OpenRequestFile>, std::string> list_open_request_files() {
  auto folder = ensure_tiru_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  auto reader = DirReader::open(*folder, false);
  if (!reader) {
    // The folder can vanish between being ensured and being opened; that means no requests, not an
    // error.
    if (reader.error() == ENOENT) return std::vector<OpenRequestFile>{};
    return std::unexpected(system_error_text(reader.error()));
  }

  std::vector<WaitingRequest> waiting;
  while (const dirent* entry = reader->next()) {
    const std::string_view name = entry->d_name;
    if (!is_valid_utf8(name) || !is_open_request_file_name(name)) continue;
    struct statx status;
    // Links, folders and others are never requests; nor is a file too big or unreadable as text.
    if (!reader->status(entry->d_name, status) || !S_ISREG(status.stx_mode) || status.stx_size > kInboxFileLimit)
      continue;
    auto text = read_utf8_file(join_path(*folder, name));
    if (!text) continue;
    // A file system may not supply a modification time. Zero then stands in, which ranks the file
    // behind those with later times when the list is cut.
    const bool has_time = status.stx_mask & STATX_MTIME;
    waiting.push_back({has_time ? status.stx_mtime.tv_sec : 0, has_time ? status.stx_mtime.tv_nsec : 0,
                       {std::string(name), std::move(*text)}});
  }
  // Sorted by age first so that the cut drops the oldest requests; the survivors are sorted again
  // by name below, which is the order callers see.
  std::sort(waiting.begin(), waiting.end(), newest_first);
  if (waiting.size() > kInboxListLimit) waiting.resize(kInboxListLimit);

  std::vector<OpenRequestFile> requests;
  for (auto& request : waiting) requests.push_back(std::move(request.file));
  std::sort(requests.begin(), requests.end(),
            [](const OpenRequestFile& a, const OpenRequestFile& b) { return a.name < b.name; });
  return requests;
}

std::expected<void, std::string> remove_open_request_file(const std::string& name) {
  // Must precede the join, since this name decides which file is unlinked.
  if (!is_open_request_file_name(name)) return std::unexpected(std::string("非法的 open request 文件名"));
  auto folder = ensure_tiru_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  const std::string path = join_path(*folder, name);
  // A request that is already gone counts as removed, so removal can be repeated.
  if (sys().unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(system_error_text(errno));
  return {};
}

std::expected<void, std::string> write_open_result_file_in_dir(const std::string& folder, const std::string& name,
                                                               const std::string& content) {
  // Content of exactly kInboxFileLimit bytes still passes.
  if (!is_inbox_name(name, "open-result-") || content.size() > kInboxFileLimit)
    return std::unexpected(std::string("非法的 open result"));
  if (auto ok = check_path(folder); !ok) return ok;
  if (auto made = create_dir_all(folder, kDataFolderMode); !made) return std::unexpected(system_error_text(made.error()));

  // A result is terminal: published once, the same answer again is a success, another answer is refused.
  const std::string target = join_path(folder, name);
  struct stat status;
  // Settles the repeated answer before any new file is written. Two publishers can both find
  // nothing here, so the link step below has to settle that case again.
  if (sys().stat(target.c_str(), &status) == 0) {
    auto existing = read_whole_file_as_string(target);
    if (!existing) return std::unexpected(std::move(existing.error().text));
    if (*existing == content) return {};
    return std::unexpected(std::string("OPEN_RESULT_TERMINAL_EXISTS"));
  }

  const std::span bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  auto published = publish_new_file(folder, name, bytes, kDataFileMode);
  if (published) return {};
  const auto [step, error] = published.error();
  // The failed step shapes the message: trouble before the link gives the plain system text, while
  // link and folder sync failures carry their own prefixes, so a caller can tell them apart.
  switch (step) {
    case PublishStep::create_temp:
    case PublishStep::write:
      return std::unexpected(system_error_text(error));
    case PublishStep::link:
      // Another publisher may have been faster with the same answer.
      if (same_content(target, content)) return {};
      return std::unexpected(fmt::format("OPEN_RESULT_PUBLISH:{}", system_error_text(error)));
    case PublishStep::sync_folder:
      return std::unexpected(fmt::format("OPEN_RESULT_DIR_SYNC:{}", system_error_text(error)));
  }
  return {};
}

std::expected<void, std::string> write_open_result_file(const std::string& name, const std::string& content) {
  auto folder = ensure_tiru_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  return write_open_result_file_in_dir(*folder, name, content);
}

}  // namespace tiru
