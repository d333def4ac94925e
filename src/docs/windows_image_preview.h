#pragma once
// The page's second preview path for TIFF and HEIC pages. The request handling is
// complete (one decode at a time, the newest request wins, cancellation by id), but
// this platform has no such decoder: a valid, current request answers "windows-only".
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/bytes.h"

namespace tiru::windows_image_preview {

// Whether `request_id` is the newest request.
bool current(const std::string& request_id);

// Extension (tif, tiff, heic, heif), file, size and header checks; the failure's code.
std::optional<std::string> validate_path(const std::string& path);

// The first step of a request: its id becomes the current one.
void make_current(const std::string& request_id);

// The body, run one at a time; its answer is always an error text here.
std::string decode_body(const std::string& path, const std::string& request_id);

std::expected<RawBody, std::string> read_windows_image_preview(const std::string& path, std::uint32_t frame_index,
                                                               const std::string& request_id);
void cancel_windows_image_preview(const std::string& request_id);

}  // namespace tiru::windows_image_preview
