/*
 * Tracks the newest preview request and runs request bodies one at a time, so that a request
 * replaced or cancelled while waiting ends early. Every outcome is an error text: a file that
 * passes all checks ends with "windows-only".
 */
#include "docs/windows_image_preview.h"

#include <mutex>

#include "core/paths.h"
#include "docs/heic_file_check.h"

namespace tiru::windows_image_preview {
namespace {

// Lock order: decoding() before current_request(); the latter is otherwise taken alone.
struct CurrentRequest {
  std::mutex mutex;
  std::optional<std::string> id;
};

CurrentRequest& current_request() {
  static CurrentRequest state;
  return state;
}

// Held while a body runs; guards no data.
std::mutex& decoding() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool current(const std::string& request_id) {
  auto& state = current_request();
  std::lock_guard lock(state.mutex);
  // An empty id equals no string, not even an empty one.
  return state.id == request_id;
}

std::optional<std::string> validate_path(const std::string& path) {
  if (auto ok = check_path(path); !ok) return ok.error();
  auto ext = image_file::extension(path);
  bool heif = ext && (*ext == "heic" || *ext == "heif");
  if (!heif && !(ext && (*ext == "tif" || *ext == "tiff"))) return "unsupported-format";
  return image_file::check_file(path, heif);
}

void make_current(const std::string& request_id) {
  auto& state = current_request();
  std::lock_guard lock(state.mutex);
  state.id = request_id;
}

std::string decode_body(const std::string& path, const std::string& request_id) {
  std::lock_guard busy(decoding());
  // The wait for the lock may be long. If B and C arrive while A runs, B finds C current and
  // leaves without touching its file.
  if (!current(request_id)) return "cancelled";
  if (auto failure = validate_path(path)) return *failure;
  return current(request_id) ? "windows-only" : "cancelled";
}

std::expected<RawBody, std::string> read_windows_image_preview(const std::string& path, std::uint32_t,
                                                               const std::string& request_id) {
  // Must come before the wait for the lock, or the running request could not notice that it was
  // replaced.
  make_current(request_id);
  return std::unexpected(decode_body(path, request_id));
}

void cancel_windows_image_preview(const std::string& request_id) {
  auto& state = current_request();
  std::lock_guard lock(state.mutex);
  // A late cancel of an older request leaves the newer one current.
  if (state.id == request_id) state.id.reset();
}

}  // namespace tiru::windows_image_preview
