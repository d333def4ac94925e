#include "files/safe_write.h"

#include <algorithm>

#include "core/durable_file.h"
#include "core/fingerprint.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "core/whole_file.h"
#include "files/atomic_replace.h"
#include "files/file_comparison.h"
#include "files/write_locks.h"

namespace tiru {

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

SafeWriteTextResult conflict(std::string fingerprint, std::optional<std::string> snapshot_path) {
  return {"conflict", std::move(fingerprint), std::nullopt, std::move(snapshot_path), std::nullopt};
}

// Never shown: stops the replacement when the re-check found other content.
constexpr const char* kChangedMeanwhile = "changed meanwhile";

}  // namespace

void to_json(Json& j, const SafeWriteTextResult& r) {
  j = Json{{"outcome", r.outcome},
           {"previousFingerprint", r.previous_fingerprint},
           {"nextFingerprint", r.next_fingerprint},
           {"snapshotPath", r.snapshot_path},
           {"durabilityWarning", r.durability_warning}};
}

std::expected<SafeWriteTextResult, std::string> safe_write_bytes(const std::string& root, const std::string& path,
                                                                 std::span<const std::uint8_t> next,
                                                                 std::span<const std::uint8_t> expected,
                                                                 const NanoClock& clock) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  const auto lock = safe_write_lock(path);
  std::lock_guard hold(*lock);

  // While the file is compared and written, the two fingerprints that a saved file answers are taken beside.
  auto expected_fingerprint = source_bytes_fingerprint_beside(expected);
  auto next_fingerprint = source_bytes_fingerprint_beside(next);
  auto found = compare_file_with(path, expected);
  if (!found) return std::unexpected("SOURCE_READ:" + found.error().text);
  if (*found) return conflict(std::move(**found), std::nullopt);
  // The file holds exactly the expected bytes: they stand for it from here on.
  const std::string old_fingerprint = expected_fingerprint.get();

  // A save that cannot go through keeps no snapshot: it would only crowd out the file's real versions.
  if (auto replaceable = check_replaceable(path); !replaceable) return std::unexpected(std::move(replaceable.error()));
  auto snapshot = write_snapshot_file(root, path, expected, old_fingerprint, clock);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));

  // The re-check runs as late as it can: after the new file is complete, right before the rename.
  std::optional<std::string> changed_fingerprint;
  auto recheck = [&]() -> std::expected<void, std::string> {
    auto again = compare_file_with(path, expected);
    if (!again) return std::unexpected("SOURCE_RECHECK:" + again.error().text);
    if (!*again) return {};
    changed_fingerprint = std::move(**again);
    return std::unexpected(std::string(kChangedMeanwhile));
  };
  auto replaced = replace_text_atomically(path, next, recheck);
  if (changed_fingerprint) return conflict(std::move(*changed_fingerprint), utf8_lossy(*snapshot));
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  return SafeWriteTextResult{"written", old_fingerprint, next_fingerprint.get(), utf8_lossy(*snapshot),
                             std::move(*replaced)};
}

namespace {

// Both commands: the store's place first, then the safe write on the real clock.
std::expected<SafeWriteTextResult, std::string> safe_write_command(AppHandle& app, const std::string& path,
                                                                   std::span<const std::uint8_t> next,
                                                                   std::span<const std::uint8_t> expected) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  auto root = snapshot_root(app);
  if (!root) return std::unexpected(std::move(root.error()));
  return safe_write_bytes(*root, path, next, expected, unix_nanos_now);
}

}  // namespace

std::expected<SafeWriteTextResult, std::string> safe_write_text_file(AppHandle& app, const std::string& path,
                                                                     const std::string& content,
                                                                     const std::string& expected_content) {
  return safe_write_command(app, path, bytes_of(content), bytes_of(expected_content));
}

std::expected<SafeWriteTextResult, std::string> safe_write_binary_file(AppHandle& app, const std::string& path,
                                                                       const Bytes& data, const Bytes& expected_data) {
  return safe_write_command(app, path, data, expected_data);
}

}  // namespace tiru
