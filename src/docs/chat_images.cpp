/*
 * Saves chat images into the data folder and reads them back by name. A save decodes the base64,
 * checks size and signature, prunes old shots and writes a file named after the current time. A
 * read checks the name first, then the folder, then the file itself. Saving judges an image by its
 * first bytes, reading by its extension alone. Both use the same folder name and the same size
 * limit, so these must stay in step.
 */
#include "docs/chat_images.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/base64.h"
#include "core/create_dir_all.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/utf8.h"
#include "core/whole_file.h"
#include "files/data_folder.h"
#include "files/dir_reader.h"

namespace tiru {

namespace chat_images {

std::optional<std::string_view> extension_of(std::span<const std::uint8_t> bytes) {
  auto starts = [&](std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
  };
  if (starts("\x89PNG")) return "png";
  if (starts("\xFF\xD8\xFF")) return "jpg";
  // The WEBP mark ends at byte 12, so asking for 13 demands at least one byte after the header.
  if (bytes.size() >= 13 && starts("RIFF") && starts("WEBP", 8)) return "webp";
  if (starts("GIF8")) return "gif";
  return std::nullopt;
}

}  // namespace chat_images

namespace {

// Best effort: any problem skips the entry, or the whole pruning when the folder cannot be listed.
void prune_old_shots(const std::string& folder, std::uint64_t now_secs) {
  auto reader = DirReader::open(folder, false);
  if (!reader) return;
  while (const dirent* entry = reader->next()) {
    // Only names with the prefix that save_chat_image_in gives are candidates, so other files in
    // the folder are left alone.
    if (!utf8_lossy(entry->d_name).starts_with("shot-")) continue;
    struct statx status;
    if (!reader->status(entry->d_name, status) || status.stx_mtime.tv_sec < 0) continue;
    const auto modified = static_cast<std::uint64_t>(status.stx_mtime.tv_sec);
    // A modification time in the future counts as age 0; the plain unsigned subtraction would wrap
    // to a huge age and delete the file.
    const std::uint64_t age = now_secs > modified ? now_secs - modified : 0;
    // A file aged exactly 604,800 seconds stays, and one of 604,801 goes. A failed removal is
    // ignored and tried again at the next save.
    if (age > chat_images::retention_secs) (void)sys().unlink(join_path(folder, entry->d_name).c_str());
  }
}

}  // namespace

namespace agent_window {

// Size and type are checked before the disk is touched, so a refused image neither creates the
// folder nor prunes it. The caller passes the time in, and it serves both the pruning and the
// name.
std::expected<std::string, std::string> save_chat_image_in(const std::string& folder,
                                                           std::span<const std::uint8_t> bytes,
                                                           std::uint64_t secs, std::uint32_t nanos) {
  if (bytes.size() > chat_images::max_bytes) return std::unexpected("chat-image-too-large");
  auto ext = chat_images::extension_of(bytes);
  if (!ext) return std::unexpected("chat-image-not-an-image");
  if (auto made = create_dir_all(folder, kDataFolderMode); !made) return std::unexpected(system_error_text(made.error()));
  prune_old_shots(folder, secs);
  // For example, secs 1700000000 and nanos 255 with PNG bytes give "shot-1700000000-000000ff.png".
  // Eight hex digits hold any nanosecond count below one second.
  std::string path = join_path(folder, fmt::format("shot-{}-{:08x}.{}", secs, nanos, *ext));
  if (auto written = write_whole_file(path, bytes, kDataFileMode); !written) return std::unexpected(written.error());
  return path;
}

}  // namespace agent_window

std::expected<std::string, std::string> save_chat_image(const std::string& data) {
  auto bytes = base64_decode(data);
  if (!bytes) return std::unexpected("chat-image-bad-data");
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A negative count would turn into a huge number in the unsigned casts below.
  if (since_epoch.count() < 0) return std::unexpected("the system clock is set before 1970-01-01");
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  // Only the part below one second is left, at most 999,999,999, so it fits in 32 bits.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - secs);
  auto data_folder = ensure_tiru_dir();
  if (!data_folder) return std::unexpected(data_folder.error());
  auto path = agent_window::save_chat_image_in(join_path(*data_folder, "chat-images"), *bytes,
                                               static_cast<std::uint64_t>(secs.count()),
                                               static_cast<std::uint32_t>(nanos.count()));
  if (!path) return path;
  // The file is written under the path as it is; only the answer goes through utf8_lossy.
  return utf8_lossy(*path);
}

namespace {

// Looks at what follows the last dot, whatever its case: "A.PNG" passes, while "png" without a dot
// does not. The lambda takes unsigned char because tolower is undefined for negative values.
bool has_image_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "webp";
}

}  // namespace

// Messages name their images by path, and an agent writes messages: only the name is taken from it, and only
// this folder's own image files are read, so a message cannot make the page read anything else.
std::expected<RawBody, std::string> read_chat_image(const std::string& name) {
  if (auto ok = check_data_name(name); !ok) return std::unexpected(ok.error());
  if (!has_image_extension(name)) return std::unexpected("chat-image-not-an-image");
  auto data_folder = ensure_tiru_dir();
  if (!data_folder) return std::unexpected(data_folder.error());
  const std::string folder = join_path(*data_folder, "chat-images");
  struct stat status;
  // lstat does not follow a link, so a link standing in for the folder fails as ENOTDIR.
  // Links::refuse below covers only the last part of the path, which is why the folder needs its
  // own check.
  if (sys().lstat(folder.c_str(), &status) != 0) return std::unexpected(system_error_text(errno));
  if (!S_ISDIR(status.st_mode)) return std::unexpected(system_error_text(ENOTDIR));
  auto bytes = read_regular_file(join_path(folder, name), chat_images::max_bytes, Links::refuse);
  if (bytes) return RawBody{std::move(*bytes)};
  // EFBIG is how the reader reports a file over the limit; it is answered with the same text as an
  // oversized save.
  if (bytes.error().error_number == EFBIG) return std::unexpected("chat-image-too-large");
  return std::unexpected(std::move(bytes.error().text));
}

}  // namespace tiru
