#pragma once
// The guarded save: the file is replaced only while it still holds exactly what the interface last knew, and
// only after its old content was kept as a snapshot. A safe write never creates a file.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "core/app_handle.h"
#include "core/bytes.h"
#include "core/json.h"
#include "files/snapshot_store.h"

namespace tiru {

struct SafeWriteTextResult {
  std::string outcome;  // "written" or "conflict"
  std::string previous_fingerprint;
  std::optional<std::string> next_fingerprint;
  std::optional<std::string> snapshot_path;
  std::optional<std::string> durability_warning;
};
void to_json(Json& j, const SafeWriteTextResult& result);

// Writes `next` over the file at `path` if it holds exactly `expected`, keeping the old bytes in the store at
// `root`. A change by anyone else before the rename answers "conflict" and leaves their content in place.
std::expected<SafeWriteTextResult, std::string> safe_write_bytes(const std::string& root, const std::string& path,
                                                                 std::span<const std::uint8_t> next,
                                                                 std::span<const std::uint8_t> expected,
                                                                 const NanoClock& clock);

// Commands.
std::expected<SafeWriteTextResult, std::string> safe_write_text_file(AppHandle& app, const std::string& path,
                                                                     const std::string& content,
                                                                     const std::string& expected_content);
std::expected<SafeWriteTextResult, std::string> safe_write_binary_file(AppHandle& app, const std::string& path,
                                                                       const Bytes& data, const Bytes& expected_data);

}  // namespace tiru
